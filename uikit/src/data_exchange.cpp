// Data exchange between controls and variables, with the framework's failure messages.
#include "uikit/data_exchange.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "control_text.h"
#include "uikit/message_box.h"

namespace uikit {

using detail::GetControlText;
using detail::SetControlText;

// With saveAndValidate set, the exchange reads controls into variables and checks them; otherwise
// it writes variables into controls.
CDataExchange::CDataExchange(QWidget* dialog, bool saveAndValidate)
    : dialog_(dialog), save_(saveAndValidate) {}

void CDataExchange::Fail(QWidget* control, const QString& message) {
    // Only the first failure shows a message; every exchange function returns at once while
    // Failed() holds, so one pass reports at most one error and leaves later variables unread.
    if (failed_)
        return;
    failed_ = true;
    MessageBox(dialog_, message, MsgButtons::Ok, MsgIcon::Warning);
    if (!control)
        return;
    // Focus and selection go to the failing control after the message box closes, so the user can
    // retype the value at once.
    control->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(control))
        e->selectAll();
    else if (auto* c = qobject_cast<QComboBox*>(control); c && c->lineEdit())
        c->lineEdit()->selectAll();
}

namespace {

// The control's text, trimmed, as 8-bit text for the number parsers.
std::string NumberText(const QWidget* control) {
    return GetControlText(control).trimmed().toStdString();
}

// A decimal integer with an optional sign; nullopt for anything else or overflow.
template <typename T> std::optional<T> ParseInteger(std::string text) {
    // std::from_chars takes a leading '-' (for signed types only) but never '+', so a '+' is
    // dropped here and must be followed by a digit: "+12" gives 12, while "+", "+-3" and "+ 4"
    // fail.
    if (!text.empty() && text.front() == '+') {
        text.erase(0, 1);
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return std::nullopt;
    }
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Trailing text and overflow both fail: "12a" stops before the end, and "99999999999999999999"
    // reports result_out_of_range.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

QString Between(FrameworkText pattern, const QString& min, const QString& max) {
    // Fills the two lowest-numbered placeholders of the framework pattern with the bounds, in that
    // order.
    return FrameworkString(pattern).arg(min, max);
}

QString Number(double v, int digits) {
    // General format with `digits` significant digits, so a float 0.1 widened to double shows as
    // 0.1 rather than its full double expansion.
    return QString::number(v, 'g', digits);
}

void ExchangeFloating(CDataExchange& dx, QWidget* control, double& value, double min, double max,
                      bool checkRange, int digits, double typeMax) {
    if (dx.Failed())
        return;
    if (!dx.SaveAndValidate()) {
        SetControlText(control, Number(value, digits));
        return;
    }
    bool ok = false;
    const double v = GetControlText(control).trimmed().toDouble(&ok);
    // `typeMax` keeps a float variable within float range: "1e39" fails here instead of becoming
    // infinity when narrowed.
    if (!ok || !std::isfinite(v) || std::fabs(v) > typeMax) {
        dx.Fail(control, FrameworkString(FrameworkText::EnterNumber));
        return;
    }
    // The range is inclusive at both ends.
    if (checkRange && (v < min || v > max)) {
        dx.Fail(control, Between(FrameworkText::EnterNumberBetween, Number(min, digits),
                                 Number(max, digits)));
        return;
    }
    value = v;
}

// Significant digits each type keeps through text and back, used when writing values into
// controls.
constexpr int kDoubleDigits = std::numeric_limits<double>::digits10; // 15
constexpr int kFloatDigits = std::numeric_limits<float>::digits10;   // 6

} // namespace

namespace detail {

namespace {

// One integer exchange for both signednesses: `notInteger` is the message for text that is no
// integer of the variable's signedness.
template <typename I>
void ExchangeWholeNumber(CDataExchange& dx, QWidget* control, I& value, I typeMin, I typeMax, I min,
                         I max, IntegerLimits limits, FrameworkText notInteger) {
    if (dx.Failed())
        return;
    if (!dx.SaveAndValidate()) {
        SetControlText(control, QString::number(value));
        return;
    }
    // The text is parsed in the 64-bit type, then held to the variable's own bounds: for a
    // variable whose bounds are -32768 and 32767, "40000" parses but fails here.
    const std::optional<I> v = ParseInteger<I>(NumberText(control));
    if (!v || *v < typeMin || *v > typeMax) {
        // With limits.narrow the message names the variable's type bounds; otherwise it is the
        // plain not-an-integer text.
        dx.Fail(control, limits.narrow ? Between(FrameworkText::EnterIntegerBetween,
                                                 QString::number(typeMin), QString::number(typeMax))
                                       : FrameworkString(notInteger));
        return;
    }
    // The caller's range applies only after the type check, so its message can name bounds
    // narrower than the type's.
    if (limits.checkRange && (*v < min || *v > max)) {
        dx.Fail(control, Between(FrameworkText::EnterIntegerBetween, QString::number(min),
                                 QString::number(max)));
        return;
    }
    value = *v;
}

} // namespace

void ExchangeSigned(CDataExchange& dx, QWidget* control, std::int64_t& value, std::int64_t typeMin,
                    std::int64_t typeMax, std::int64_t min, std::int64_t max,
                    IntegerLimits limits) {
    ExchangeWholeNumber(dx, control, value, typeMin, typeMax, min, max, limits,
                        FrameworkText::EnterInteger);
}

void ExchangeUnsigned(CDataExchange& dx, QWidget* control, std::uint64_t& value,
                      std::uint64_t typeMax, std::uint64_t min, std::uint64_t max,
                      IntegerLimits limits) {
    // Unsigned variables start at 0; "-1" already fails in from_chars, which takes no sign for
    // unsigned types, and unless limits.narrow gets the positive-integer message.
    ExchangeWholeNumber<std::uint64_t>(dx, control, value, 0, typeMax, min, max, limits,
                                       FrameworkText::EnterPositiveInteger);
}

} // namespace detail

void DDX_Text(CDataExchange& dx, QWidget* control, double& value) {
    ExchangeFloating(dx, control, value, 0, 0, false, kDoubleDigits,
                     std::numeric_limits<double>::max());
}

void DDX_Text(CDataExchange& dx, QWidget* control, double& value, double min, double max) {
    ExchangeFloating(dx, control, value, min, max, true, kDoubleDigits,
                     std::numeric_limits<double>::max());
}

void DDX_Text(CDataExchange& dx, QWidget* control, float& value) {
    // The float is widened for the exchange and narrowed back; a failed exchange leaves v
    // untouched, and float to double to float returns the same value.
    double v = value;
    ExchangeFloating(dx, control, v, 0, 0, false, kFloatDigits, std::numeric_limits<float>::max());
    value = static_cast<float>(v);
}

void DDX_Text(CDataExchange& dx, QWidget* control, float& value, float min, float max) {
    double v = value;
    ExchangeFloating(dx, control, v, min, max, true, kFloatDigits,
                     std::numeric_limits<float>::max());
    value = static_cast<float>(v);
}

void DDX_Text(CDataExchange& dx, QWidget* control, QString& value) {
    if (dx.Failed())
        return;
    if (dx.SaveAndValidate())
        value = GetControlText(control);
    else
        SetControlText(control, value);
}

void DDX_Text(CDataExchange& dx, QWidget* control, QString& value, int maxChars) {
    if (dx.Failed())
        return;
    if (!dx.SaveAndValidate()) {
        // On load a line edit also gets the limit as its maximum length, so typing stops there;
        // other controls are only checked on save.
        if (auto* e = qobject_cast<QLineEdit*>(control))
            e->setMaxLength(maxChars);
        SetControlText(control, value);
        return;
    }
    const QString text = GetControlText(control);
    if (text.size() > maxChars) {
        dx.Fail(control, FrameworkString(FrameworkText::EnterNoMoreThan).arg(maxChars));
        return;
    }
    value = text;
}

namespace {
// Same flow as the floating exchange, but on a scaled integer: ParseScaledDecimal and
// FormatScaledDecimal turn text into it and back with `decimals`, and the bounds, scaled the same
// way, are shown through the same formatter.
void ExchangeDecimal(CDataExchange& dx, QWidget* control, std::int64_t& scaled, unsigned decimals,
                     DecimalRounding rounding, std::int64_t min, std::int64_t max,
                     bool checkRange) {
    if (dx.Failed())
        return;
    if (!dx.SaveAndValidate()) {
        SetControlText(control, QString::fromStdString(FormatScaledDecimal(scaled, decimals)));
        return;
    }
    const auto v = ParseScaledDecimal(NumberText(control), decimals, rounding);
    if (!v) {
        dx.Fail(control, FrameworkString(FrameworkText::EnterNumber));
        return;
    }
    if (checkRange && (*v < min || *v > max)) {
        dx.Fail(control, Between(FrameworkText::EnterNumberBetween,
                                 QString::fromStdString(FormatScaledDecimal(min, decimals)),
                                 QString::fromStdString(FormatScaledDecimal(max, decimals))));
        return;
    }
    scaled = *v;
}
} // namespace

void DDX_Decimal(CDataExchange& dx, QWidget* control, std::int64_t& scaled, unsigned decimals,
                 DecimalRounding rounding) {
    ExchangeDecimal(dx, control, scaled, decimals, rounding, 0, 0, false);
}

void DDX_Decimal(CDataExchange& dx, QWidget* control, std::int64_t& scaled, unsigned decimals,
                 DecimalRounding rounding, std::int64_t min, std::int64_t max) {
    ExchangeDecimal(dx, control, scaled, decimals, rounding, min, max, true);
}

// The variable uses 0 unchecked, 1 checked, 2 partially checked, so both directions remap Qt's
// order; a button that is no QCheckBox only has 0 and 1.
void DDX_Check(CDataExchange& dx, QAbstractButton* box, int& state) {
    if (dx.Failed() || !box)
        return;
    auto* check = qobject_cast<QCheckBox*>(box);
    if (dx.SaveAndValidate()) {
        // Qt numbers the states unchecked 0, partially checked 1, checked 2.
        if (check)
            state = check->checkState() == Qt::Checked            ? 1
                    : check->checkState() == Qt::PartiallyChecked ? 2
                                                                  : 0;
        else
            state = box->isChecked() ? 1 : 0;
        return;
    }
    if (check) {
        // A partial state needs tristate on, else it cannot be shown; any nonzero state other than
        // 2 loads as checked.
        if (state == 2)
            check->setTristate(true);
        check->setCheckState(state == 2   ? Qt::PartiallyChecked
                             : state != 0 ? Qt::Checked
                                          : Qt::Unchecked);
    } else {
        box->setChecked(state != 0);
    }
}

void DDX_Check(CDataExchange& dx, QAbstractButton* box, bool& checked) {
    // A partially checked box reads back as true.
    int state = checked ? 1 : 0;
    DDX_Check(dx, box, state);
    checked = state != 0;
}

void DDX_Radio(CDataExchange& dx, const QList<QAbstractButton*>& group, int& index) {
    if (dx.Failed())
        return;
    if (dx.SaveAndValidate()) {
        // -1 when no button is checked; null entries keep their place in the numbering.
        index = -1;
        for (int i = 0; i < group.size(); ++i)
            if (group[i] && group[i]->isChecked()) {
                index = i;
                break;
            }
        return;
    }
    // Set every button explicitly so that buttons of different parents stay consistent.
    for (int i = 0; i < group.size(); ++i) {
        QAbstractButton* b = group[i];
        if (!b)
            continue;
        const bool exclusive = b->autoExclusive();
        // Turning auto-exclusive off lets a checked button be unchecked and keeps one button's
        // check from changing its siblings; an index matching no button unchecks them all.
        b->setAutoExclusive(false);
        b->setChecked(i == index);
        b->setAutoExclusive(exclusive);
    }
}

void DDX_CBIndex(CDataExchange& dx, QComboBox* combo, int& index) {
    if (dx.Failed() || !combo)
        return;
    // An index outside 0..count-1 loads as -1, leaving no item selected.
    if (dx.SaveAndValidate())
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void DDX_CBString(CDataExchange& dx, QComboBox* combo, QString& value) {
    if (dx.Failed() || !combo)
        return;
    if (dx.SaveAndValidate()) {
        value = combo->currentText();
        return;
    }
    // An exact, case-sensitive match comes first, else the first item that starts with the value
    // ignoring case: "ab" among "Abc" and "abd" picks "Abc". An empty value selects nothing.
    int found =
        value.isEmpty() ? -1 : combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    for (int i = 0; found < 0 && !value.isEmpty() && i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(value, Qt::CaseInsensitive))
            found = i;
    combo->setCurrentIndex(found);
    // An editable combo with no match still shows the value as its edit text.
    if (found < 0 && combo->isEditable())
        combo->setEditText(value);
}

} // namespace uikit
