// Data exchange: values between controls and variables, the framework's failure messages, the
// first failure ending the exchange with the focus on its control, and exact decimal amounts.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "uikit/data_exchange.h"
#include "uikit/decimal_text.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

namespace uikit {
namespace {

// Three line edits in a window that is shown and active, since the focus checks need an active
// window. ApplicationScope is declared before the dialog, so it is constructed first and destroyed
// last.
class DataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        for (QLineEdit*& e : edits) {
            e = new QLineEdit(&dialog);
            layout->addWidget(e);
        }
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    test::ApplicationScope app;
    QWidget dialog;
    QLineEdit* edits[3] = {};
};

// A failing save: the message, the variable left as it was, the focus on the control with its
// text selected.
struct FailCase {
    const char* name;
    const char* text;
    // Runs the exchange on the edit; returns true when the variable kept its old value.
    std::function<bool(CDataExchange&, QLineEdit*)> exchange;
    const char* message;
};

// Runs a save with no range. It returns true when the variable still holds its old value, which
// shows that a failed save left it alone.
template <typename T> std::function<bool(CDataExchange&, QLineEdit*)> Plain(T before) {
    return [before](CDataExchange& dx, QLineEdit* e) {
        T v = before;
        DDX_Text(dx, e, v);
        return v == before;
    };
}

// As Plain, with an explicit minimum and maximum passed to the exchange.
template <typename T>
std::function<bool(CDataExchange&, QLineEdit*)> Ranged(T before, T min, T max) {
    return [before, min, max](CDataExchange& dx, QLineEdit* e) {
        T v = before;
        DDX_Text(dx, e, v, min, max);
        return v == before;
    };
}

TEST_F(DataExchangeTest, FailedSaveShowsTheFrameworkMessageAndFocusesTheControl) {
    // Without a range, the type's own limits apply: "300" fails for a byte with 0 to 255.
    // 2147483648 and 4294967296 are one past the int and uint32 maximums. FLT_MAX appears in the
    // message with six significant digits.
    const FailCase cases[] = {
        {"int range", "150", Ranged<int>(5, 0, 99), "Enter an integer between 0 and 99."},
        {"int below range", "-1", Ranged<int>(5, 0, 99), "Enter an integer between 0 and 99."},
        {"int not a number", "12a", Plain<int>(5), "Enter an integer."},
        {"int empty", "", Plain<int>(5), "Enter an integer."},
        {"int overflow", "2147483648", Plain<int>(5), "Enter an integer."},
        {"unsigned negative", "-1", Plain<unsigned>(5), "Enter a positive integer."},
        {"unsigned overflow", "4294967296", Plain<std::uint32_t>(5), "Enter a positive integer."},
        {"unsigned range", "0", Ranged<std::uint32_t>(5, 1, 4294967295u),
         "Enter an integer between 1 and 4294967295."},
        {"byte type range", "300", Plain<std::uint8_t>(5), "Enter an integer between 0 and 255."},
        {"byte range", "21", Ranged<std::uint8_t>(5, 1, 20), "Enter an integer between 1 and 20."},
        {"short type range", "40000", Plain<std::int16_t>(5),
         "Enter an integer between -32768 and 32767."},
        {"double range", "100.5", Ranged<double>(5, 0, 100), "Enter a number between 0 and 100."},
        {"double comma", "1,5", Plain<double>(5), "Enter a number."},
        {"double infinity", "inf", Plain<double>(5), "Enter a number."},
        {"float not negative", "-0.01", Ranged<float>(5, 0, FLT_MAX),
         "Enter a number between 0 and 3.40282e+38."},
        {"text too long", "123456",
         [](CDataExchange& dx, QLineEdit* e) {
             QString v = "old";
             // The 5 is the maximum length; "123456" has six characters.
             DDX_Text(dx, e, v, 5);
             return v == "old";
         },
         "Enter no more than 5 characters."},
        {"decimal range", "655.36",
         [](CDataExchange& dx, QLineEdit* e) {
             std::int64_t v = 7;
             // The range is in hundredths: 0 to 65535 reads as 0.00 to 655.35, and "655.36" would
             // be 65536.
             DDX_Decimal(dx, e, v, 2, DecimalRounding::HalfAwayFromZero, 0, 65535);
             return v == 7;
         },
         "Enter a number between 0.00 and 655.35."},
        {"decimal not a number", "1.2.3",
         [](CDataExchange& dx, QLineEdit* e) {
             std::int64_t v = 7;
             // "1.2.3" fails as text before any rounding, so the rounding mode plays no part.
             DDX_Decimal(dx, e, v, 2, DecimalRounding::TowardZero);
             return v == 7;
         },
         "Enter a number."},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus starts on the other edit, so hasFocus afterwards proves that the failure moved it.
        edits[0]->setFocus();
        edits[1]->setText(QString::fromUtf8(c.text));
        // A fresh recorder for each case, so the size check sees only this case's box.
        test::MessageBoxRecorder boxes;
        CDataExchange dx(&dialog, true);
        EXPECT_TRUE(c.exchange(dx, edits[1]));
        EXPECT_TRUE(dx.Failed());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.Boxes()[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(boxes.Boxes()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(boxes.Boxes()[0].owner, &dialog);
        EXPECT_TRUE(edits[1]->hasFocus());
        // All of the text selected: the selection equals the whole text.
        EXPECT_EQ(edits[1]->selectedText(), edits[1]->text());
    }
}

// Surrounding spaces, a leading plus and an exponent are all accepted, and the point is the
// decimal separator whatever the system locale.
TEST_F(DataExchangeTest, AcceptedTextsAreReadInTheCLocale) {
    test::MessageBoxRecorder boxes;
    const auto save = [&](const char* text, auto& value, auto... range) {
        edits[0]->setText(QString::fromUtf8(text));
        CDataExchange dx(&dialog, true);
        DDX_Text(dx, edits[0], value, range...);
        EXPECT_FALSE(dx.Failed()) << text;
    };
    int i = 0;
    save(" 42 ", i);
    EXPECT_EQ(i, 42);
    save("+7", i, 0, 99);
    EXPECT_EQ(i, 7);
    save("-2147483648", i);
    EXPECT_EQ(i, INT32_MIN);
    std::uint32_t u = 0;
    save("4294967295", u);
    EXPECT_EQ(u, 4294967295u);
    std::uint8_t b = 0;
    save("255", b);
    EXPECT_EQ(b, 255);
    double d = 0;
    save("0.57", d, 0.0, 1.0);
    // Exact equality holds because "0.57" parses to the same double as the literal.
    EXPECT_EQ(d, 0.57);
    save("1e3", d);
    EXPECT_EQ(d, 1000.0);
    QString s;
    save("abcde", s, 5);
    EXPECT_EQ(s, "abcde");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DataExchangeTest, FirstFailureEndsTheExchange) {
    test::MessageBoxRecorder boxes;
    edits[0]->setText("12");
    edits[1]->setText("500");
    edits[2]->setText("x");
    int a = 0, b = 1, c = 2;
    // The exchange is a save, and one dx carries the failure from the second call to the third.
    CDataExchange dx(&dialog, true);
    DDX_Text(dx, edits[0], a, 0, 99);
    DDX_Text(dx, edits[1], b, 0, 99);
    DDX_Text(dx, edits[2], c, 0, 99);
    EXPECT_EQ(a, 12); // taken before the failure
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2); // never looked at
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Enter an integer between 0 and 99.");
    EXPECT_TRUE(edits[1]->hasFocus());
}

TEST_F(DataExchangeTest, LoadingWritesTheValuesIntoTheControls) {
    int i = -17;
    double d = 0.1;
    float f = 2.5f;
    std::int64_t amount = 57;
    CDataExchange dx(&dialog, false);
    DDX_Text(dx, edits[0], i);
    DDX_Text(dx, edits[1], d, 0.0, 1.0);
    // 57 with two decimals is shown as 0.57.
    DDX_Decimal(dx, edits[2], amount, 2, DecimalRounding::HalfAwayFromZero);
    EXPECT_EQ(edits[0]->text(), "-17");
    EXPECT_EQ(edits[1]->text(), "0.1");
    EXPECT_EQ(edits[2]->text(), "0.57");
    DDX_Text(dx, edits[0], f);
    EXPECT_EQ(edits[0]->text(), "2.5");
    QString text = "hello";
    // Loading a string with a length limit also sets the edit's maxLength.
    DDX_Text(dx, edits[0], text, 3);
    EXPECT_EQ(edits[0]->maxLength(), 3);
    EXPECT_FALSE(dx.Failed());
}

TEST_F(DataExchangeTest, ChecksRadiosAndCombosGoBothWays) {
    QCheckBox check(&dialog);
    QRadioButton r0(&dialog), r1(&dialog), r2(&dialog);
    QComboBox list(&dialog);
    list.addItems({"All Keys", "Discount Key", "VIP Discount Key"});
    QComboBox editable(&dialog);
    editable.setEditable(true);
    editable.addItems({"Autodetect", "COM1", "COM3"});

    // 2 loads as partially checked; a uint8 flag of 1 loads as checked; the radio value is an
    // index into the list.
    int state = 2;
    std::uint8_t flag = 1;
    int radio = 2;
    int index = 1;
    // Saved with the list's first item that starts with "vip", ignoring case.
    QString listText = "vip";
    QString editText = "COM7";
    {
        CDataExchange dx(&dialog, false);
        DDX_Check(dx, &check, state);
        DDX_Radio(dx, {&r0, &r1, &r2}, radio);
        DDX_CBIndex(dx, &list, index);
        DDX_CBString(dx, &editable, editText);
    }
    EXPECT_EQ(check.checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(r2.isChecked());
    EXPECT_FALSE(r0.isChecked() || r1.isChecked());
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(editable.currentText(), "COM7"); // no item matches: the edit shows the text
    {
        CDataExchange dx(&dialog, false);
        DDX_CBString(dx, &list, listText); // first item starting with it, ignoring case
        // -1 loads as no radio checked.
        radio = -1;
        DDX_Radio(dx, {&r0, &r1, &r2}, radio);
        DDX_Check(dx, &check, flag);
    }
    EXPECT_EQ(list.currentText(), "VIP Discount Key");
    EXPECT_FALSE(r0.isChecked() || r1.isChecked() || r2.isChecked());
    EXPECT_EQ(check.checkState(), Qt::Checked);

    r1.setChecked(true);
    check.setCheckState(Qt::Unchecked);
    list.setCurrentIndex(0);
    editable.setEditText("COM3");
    // The bool starts true so that reading false proves the save took the unchecked state.
    bool checked = true;
    {
        CDataExchange dx(&dialog, true);
        DDX_Check(dx, &check, checked);
        DDX_Radio(dx, {&r0, &r1, &r2}, radio);
        DDX_CBIndex(dx, &list, index);
        DDX_CBString(dx, &editable, editText);
        EXPECT_FALSE(dx.Failed());
    }
    EXPECT_FALSE(checked);
    EXPECT_EQ(radio, 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(editText, "COM3");

    // Saved as an int, the three states read back as they were loaded: 0, 1 and 2.
    for (int loaded : {0, 1, 2}) {
        int shown = loaded;
        {
            CDataExchange dx(&dialog, false);
            DDX_Check(dx, &check, shown);
        }
        int saved = -1;
        {
            CDataExchange dx(&dialog, true);
            DDX_Check(dx, &check, saved);
        }
        EXPECT_EQ(saved, loaded);
    }
}

TEST(DecimalText, ParsesExactlyAndRoundsAsAsked) {
    struct Case {
        const char* text;
        unsigned decimals;
        DecimalRounding rounding;
        std::optional<std::int64_t> expected;
    };
    constexpr auto Half = DecimalRounding::HalfAwayFromZero;
    constexpr auto Cut = DecimalRounding::TowardZero;
    // 1.005 rounds exactly to 101 because the text is read digit by digit, not as a double.
    // 92233720368547758.07 at two decimals is exactly INT64_MAX, while .075 rounds up past it. One
    // at 19 decimals would be 10^19, beyond int64. Exponents, commas and a space after the sign
    // are rejected.
    const Case cases[] = {
        {"0.57", 2, Cut, 57}, // a double times 100 would give 56.99999...
        {"1.005", 2, Half, 101},
        {"1.005", 2, Cut, 100},
        {"0.125", 2, Half, 13},
        {"-0.125", 2, Half, -13},
        {"-0.129", 2, Cut, -12},
        {"2.5", 0, Half, 3},
        {"2.4999", 0, Half, 2},
        {"12", 2, Half, 1200},
        {".5", 1, Half, 5},
        {"5.", 1, Half, 50},
        {" 3.10 ", 2, Half, 310},
        {"+1", 0, Half, 1},
        {"9223372036854775807", 0, Half, INT64_MAX},
        {"9223372036854775808", 0, Half, std::nullopt},
        {"92233720368547758.07", 2, Half, INT64_MAX},
        {"92233720368547758.075", 2, Half, std::nullopt}, // rounding up overflows
        {"", 2, Half, std::nullopt},
        {".", 2, Half, std::nullopt},
        {"1,5", 1, Half, std::nullopt},
        {"1.2.3", 1, Half, std::nullopt},
        {"1e3", 0, Half, std::nullopt},
        {"- 1", 0, Half, std::nullopt},
        {"1", 19, Half, std::nullopt},
    };
    // Compares the optional results directly, so a missing result must match std::nullopt; the
    // text labels any failure.
    for (const Case& c : cases)
        EXPECT_EQ(ParseScaledDecimal(c.text, c.decimals, c.rounding), c.expected) << c.text;
}

TEST(DecimalText, FormatsWithExactlyTheDecimalsAsked) {
    EXPECT_EQ(FormatScaledDecimal(12345, 2), "123.45");
    // The sign is kept even though the integer part is zero.
    EXPECT_EQ(FormatScaledDecimal(-5, 2), "-0.05");
    EXPECT_EQ(FormatScaledDecimal(0, 3), "0.000");
    EXPECT_EQ(FormatScaledDecimal(7, 0), "7");
    // The most negative value prints in full, though negating it would overflow.
    EXPECT_EQ(FormatScaledDecimal(INT64_MIN, 0), "-9223372036854775808");
}

} // namespace
} // namespace uikit
