// Data exchange and validation: moving values between a dialog's controls and its variables,
// with range checks that report a failure with the usual message ("Enter an integer between
// %1 and %2.") through uikit::MessageBox and put the focus back on the control.
//
// A dialog's exchange routine calls the DDX_ functions in order with one CDataExchange. When
// saving (controls to variables), the first failure shows its message, focuses the control and
// marks the exchange failed; every later DDX_ call of that exchange does nothing, and the
// failing control's variable keeps its previous value. Loading (variables to controls) never
// fails. Numbers are read and written in the C locale. The messages are the framework's
// (framework_texts.h), in the framework's language; the English ones are quoted below.
//
// Controls for texts and numbers: QLineEdit, QComboBox (its edit text, or the item with that
// text), QLabel, QAbstractButton (its caption), QPlainTextEdit, QTextEdit and QSpinBox.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <QList>
#include <QString>

#include "uikit/decimal_text.h"
#include "uikit/framework_texts.h"

class QAbstractButton;
class QComboBox;
class QWidget;

namespace uikit {

class CDataExchange {
public:
    // `dialog` owns the message boxes; `saveAndValidate` true moves controls to variables.
    CDataExchange(QWidget* dialog, bool saveAndValidate);

    bool SaveAndValidate() const { return save_; }
    QWidget* Dialog() const { return dialog_; }
    bool Failed() const { return failed_; }

    // Ends the exchange: shows `message` (OK button, warning icon) owned by the dialog, then
    // gives `control` the focus (selecting a line edit's text). Later calls do nothing.
    void Fail(QWidget* control, const QString& message);

private:
    QWidget* dialog_;
    bool save_;
    bool failed_ = false;
};

namespace detail {
// Integers of every width go through 64-bit helpers. [typeMin, typeMax] is the variable's type,
// [min, max] the range asked for; `narrow` marks types narrower than int.
struct IntegerLimits {
    bool narrow;
    bool checkRange;
};
void ExchangeSigned(CDataExchange& dx, QWidget* control, std::int64_t& value, std::int64_t typeMin,
                    std::int64_t typeMax, std::int64_t min, std::int64_t max, IntegerLimits limits);
void ExchangeUnsigned(CDataExchange& dx, QWidget* control, std::uint64_t& value,
                      std::uint64_t typeMax, std::uint64_t min, std::uint64_t max,
                      IntegerLimits limits);

template <typename T>
concept DdxInteger = std::integral<T> && !std::same_as<T, bool>;

template <DdxInteger T>
void ExchangeInteger(CDataExchange& dx, QWidget* control, T& value, T min, T max, bool checkRange) {
    const IntegerLimits limits{sizeof(T) < sizeof(int), checkRange};
    if constexpr (std::is_signed_v<T>) {
        std::int64_t v = value;
        ExchangeSigned(dx, control, v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                       min, max, limits);
        value = static_cast<T>(v);
    } else {
        std::uint64_t v = value;
        ExchangeUnsigned(dx, control, v, std::numeric_limits<T>::max(), min, max, limits);
        value = static_cast<T>(v);
    }
}
} // namespace detail

// Integers of any width. Saving: text that is not a decimal integer gives "Enter an integer."
// ("Enter a positive integer." for unsigned types); a value outside a type narrower than int
// gives "Enter an integer between %1 and %2." with the type's limits.
template <detail::DdxInteger T> void DDX_Text(CDataExchange& dx, QWidget* control, T& value) {
    detail::ExchangeInteger(dx, control, value, std::numeric_limits<T>::min(),
                            std::numeric_limits<T>::max(), false);
}
// The same, accepting only min..max ("Enter an integer between %1 and %2.").
template <detail::DdxInteger T>
void DDX_Text(CDataExchange& dx, QWidget* control, T& value, std::type_identity_t<T> min,
              std::type_identity_t<T> max) {
    detail::ExchangeInteger(dx, control, value, min, max, true);
}

// Floating-point numbers, shown with 15 (double) or 6 (float) significant digits. Saving: text
// that is not a number gives "Enter a number."; the range forms give "Enter a number between
// %1 and %2.".
void DDX_Text(CDataExchange& dx, QWidget* control, double& value);
void DDX_Text(CDataExchange& dx, QWidget* control, double& value, double min, double max);
void DDX_Text(CDataExchange& dx, QWidget* control, float& value);
void DDX_Text(CDataExchange& dx, QWidget* control, float& value, float min, float max);

// Texts. The form with `maxChars` also limits a line edit's length when loading and refuses a
// longer text when saving ("Enter no more than %1 characters.").
void DDX_Text(CDataExchange& dx, QWidget* control, QString& value);
void DDX_Text(CDataExchange& dx, QWidget* control, QString& value, int maxChars);

// A decimal amount held as an integer in units of 10^-decimals (see decimal_text.h), shown
// with exactly `decimals` digits. Saving: "Enter a number." for other text; the range form
// gives "Enter a number between %1 and %2." with min and max shown as amounts.
void DDX_Decimal(CDataExchange& dx, QWidget* control, std::int64_t& scaled, unsigned decimals,
                 DecimalRounding rounding);
void DDX_Decimal(CDataExchange& dx, QWidget* control, std::int64_t& scaled, unsigned decimals,
                 DecimalRounding rounding, std::int64_t min, std::int64_t max);

// Check box state: 0 unchecked, 1 checked, 2 indeterminate (bool: checked or not).
void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& state);
void DDX_Check(CDataExchange& dx, QAbstractButton* box, bool& checked);
template <detail::DdxInteger T> void DDX_Check(CDataExchange& dx, QAbstractButton* box, T& state) {
    int s = static_cast<int>(state);
    DDX_Check(dx, box, s);
    state = static_cast<T>(s);
}

// Radio group: index of the checked button in `group` (in the order given), -1 for none.
// Loading -1 (or an index outside the group) unchecks them all.
void DDX_Radio(CDataExchange& dx, const QList<QAbstractButton*>& group, int& index);

// Combo box: index of the selected item (-1 for none).
void DDX_CBIndex(CDataExchange& dx, QComboBox* combo, int& index);
// Combo box by text. Loading selects the item with exactly that text, else the first item
// that starts with it (ignoring case); an editable combo shows the text itself when no item
// matches. Saving takes the edit text (editable) or the selected item's text.
void DDX_CBString(CDataExchange& dx, QComboBox* combo, QString& value);

} // namespace uikit
