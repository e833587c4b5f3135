// The framework's own messages (failed data exchanges, a file beyond its bound, a report that
// could not be opened) speak the language the program set for the framework, and go back to
// their English texts, unchanged, when it sets none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "uikit/data_exchange.h"
#include "uikit/file_dialog.h"
#include "uikit/framework_language.h"
#include "uikit/message_box.h"
#include "uikit/report_open.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace uikit {
namespace {

// The framework's language for the length of a test; English again afterwards.
class ScopedFrameworkLanguage {
public:
    // The constructor sets the framework language, and the destructor passes an empty locale,
    // which is what brings the English texts back for the second check of each case.
    explicit ScopedFrameworkLanguage(const std::string& locale) { SetFrameworkLanguage(locale); }
    ~ScopedFrameworkLanguage() { SetFrameworkLanguage(""); }
    // Copying is deleted because a copy's destructor would also reset the language to English,
    // possibly while the original still expects Italian.
    ScopedFrameworkLanguage(const ScopedFrameworkLanguage&) = delete;
    ScopedFrameworkLanguage& operator=(const ScopedFrameworkLanguage&) = delete;
};

// Saves `typed` through one exchange; the message the failure showed.
QString ExchangeFailure(const QString& typed,
                        const std::function<void(CDataExchange&, QLineEdit*)>& exchange) {
    // The dialog owns the edit, so both are destroyed when the function returns.
    QWidget dialog;
    auto* edit = new QLineEdit(typed, &dialog);
    // The recorder is created before the exchange so that it catches the box the failed exchange
    // raises.
    test::MessageBoxRecorder boxes;
    CDataExchange dx(&dialog, true);
    exchange(dx, edit);
    // Anything other than exactly one recorded box returns a marker text that matches no expected
    // message, so a missing or repeated message fails the comparison.
    return boxes.Texts().size() == 1 ? boxes.Texts()[0] : QString("(no single message)");
}

QString IntegerOutOfRange() {
    // 150 is above the upper bound of 99, so the message names the range 1 to 99.
    return ExchangeFailure("150", [](CDataExchange& dx, QLineEdit* edit) {
        int v = 0;
        DDX_Text(dx, edit, v, 1, 99);
    });
}

QString NotAnInteger() {
    return ExchangeFailure("1x", [](CDataExchange& dx, QLineEdit* edit) {
        int v = 0;
        DDX_Text(dx, edit, v);
    });
}

QString NotAPositiveInteger() {
    // A minus sign read into an unsigned variable gives the positive-integer message, not the
    // plain integer one.
    return ExchangeFailure("-1", [](CDataExchange& dx, QLineEdit* edit) {
        unsigned v = 0;
        DDX_Text(dx, edit, v);
    });
}

QString AmountOutOfRange() {
    // The bounds are in hundredths: 65535 with two decimals is shown as 655.35. The typed 700
    // stands for 70000 hundredths, which is beyond that bound.
    return ExchangeFailure("700", [](CDataExchange& dx, QLineEdit* edit) {
        std::int64_t cents = 0;
        DDX_Decimal(dx, edit, cents, 2, DecimalRounding::HalfAwayFromZero, 0, 65535);
    });
}

QString NotANumber() {
    return ExchangeFailure("abc", [](CDataExchange& dx, QLineEdit* edit) {
        double v = 0;
        DDX_Text(dx, edit, v);
    });
}

QString TextTooLong() {
    // Six characters against a limit of 4.
    return ExchangeFailure("ABCDEF", [](CDataExchange& dx, QLineEdit* edit) {
        QString v;
        DDX_Text(dx, edit, v, 4);
    });
}

// An open dialog answered with a file of 100 MB, beyond its bound of 4 MB.
QString FileBeyondItsBound() {
    testsupport::TempDir dir;
    const std::string huge = dir.File("huge.tlp");
    testsupport::WriteWholeFile(huge, "x");
    // 100u << 20 is 104857600 bytes, far above the request's 4u << 20, which is 4194304 bytes.
    std::filesystem::resize_file(huge, 100u << 20); // sparse: nothing of it is read
    // The hook answers the open dialog with the huge file's path. The earlier hook is kept so it
    // can be put back afterwards.
    const FileDialogHook previous = SetFileDialogHook(
        [&](const FileDialogRequest&) { return std::optional(QString::fromStdString(huge)); });
    test::MessageBoxRecorder boxes;
    FileDialogRequest request;
    request.maxBytes = 4u << 20;
    GetOpenFileName(request);
    // The hook is restored before the early return below, so no path leaves the test hook
    // installed.
    SetFileDialogHook(previous);
    if (boxes.Texts().size() != 1) {
        return "(no single message)";
    }
    // The folder differs from run to run.
    return QString(boxes.Texts()[0]).replace(QString::fromStdString(huge), "<file>");
}

// A report whose opener fails at once.
QString ReportNotOpened() {
    testsupport::TempDir dir;
    const std::string opener = dir.File("no-browser");
    // The script writes to standard error and exits with status 3, so the opener fails at once.
    testsupport::WriteWholeFile(opener, "#!/bin/sh\necho no browser >&2\nexit 3\n");
    // owner_all includes the execute bit, which the script needs in order to be run.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    test::MessageBoxRecorder boxes;
    QWidget window;
    OpenWrittenReport(&window, "/reports/Audit-1.htm", {}, opener);
    // Polls the event loop for up to 60000 ms until a box is recorded, since the message comes
    // only after the opener has run.
    if (!QTest::qWaitFor([&] { return !boxes.Texts().empty(); }, 60000)) {
        return "(no message)";
    }
    // Only the opener's own account of its failure is its own.
    const QString text = boxes.Texts()[0];
    // The text is cut at the last blank line. If there is no blank line, lastIndexOf returns -1
    // and left(-1) keeps the whole text.
    return text.left(text.lastIndexOf("\n\n"));
}

// Each case names a message, gives the function that provokes it, and gives its expected English
// and Italian texts.
struct MessageCase {
    const char* name;
    QString (*show)();
    const char* english;
    const char* italian;
};

// gtest prints only the case name, not the function pointer or the texts.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

const MessageCase kMessages[] = {
    {"IntegerRange", &IntegerOutOfRange, "Enter an integer between 1 and 99.",
     "Inserire un numero intero tra 1 e 99."},
    {"Integer", &NotAnInteger, "Enter an integer.", "Inserire un numero intero."},
    {"PositiveInteger", &NotAPositiveInteger, "Enter a positive integer.",
     "Inserire un numero intero positivo."},
    {"AmountRange", &AmountOutOfRange, "Enter a number between 0.00 and 655.35.",
     "Inserire un numero tra 0.00 e 655.35."},
    {"Number", &NotANumber, "Enter a number.", "Inserire un numero."},
    {"TextLength", &TextTooLong, "Enter no more than 4 characters.",
     "Inserire al massimo 4 caratteri."},
    {"FileTooLarge", &FileBeyondItsBound,
     "<file>\nis larger than 4 MB, more than any file of this kind: it is not read.",
     "<file>\n\u00e8 pi\u00f9 grande di 4 MB, pi\u00f9 di qualsiasi file di questo tipo: non "
     "viene letto."},
    {"ReportNotOpened", &ReportNotOpened,
     "The report was written, but it could not be opened:\n/reports/Audit-1.htm",
     "Il report \u00e8 stato scritto, ma non \u00e8 stato possibile aprirlo:\n"
     "/reports/Audit-1.htm"},
};

class FrameworkMessages : public testing::TestWithParam<MessageCase> {
protected:
    void SetUp() override { test::EnsureApplication(); }
};

TEST_P(FrameworkMessages, SpeakTheFrameworksLanguageAndEnglishWithoutOne) {
    const MessageCase& c = GetParam();
    {
        // The Italian check runs inside its own scope, so the language is English again before the
        // next check.
        const ScopedFrameworkLanguage italian("it_IT");
        EXPECT_EQ(c.show().toStdString(), c.italian);
    }
    EXPECT_EQ(c.show().toStdString(), c.english);
}

// Each test instance is named after the case's name field, for example
// Texts/FrameworkMessages.SpeakTheFrameworksLanguageAndEnglishWithoutOne/Integer.
INSTANTIATE_TEST_SUITE_P(Texts, FrameworkMessages, testing::ValuesIn(kMessages),
                         [](const testing::TestParamInfo<MessageCase>& info) {
                             return std::string(info.param.name);
                         });

// A range message as the user sees it: a real box, its text and its button in Italian.
TEST(FrameworkMessages, ARealRangeMessageBoxInItalian) {
    test::EnsureApplication();
    const ScopedFrameworkLanguage italian("it_IT");
    // An empty hook lets a real box appear. The previous hook is saved and put back after the
    // exchange.
    const MessageBoxHook none = SetMessageBoxHook({});
    QWidget dialog;
    dialog.resize(300, 120);
    auto* edit = new QLineEdit("251", &dialog);
    dialog.show();

    QString shownText;
    QString buttonText;
    // DDX_Text blocks in the box's own modal loop, and the timer fires inside that loop. Until the
    // box is the active modal widget, the function posts itself again.
    std::function<void()> lookWhenShown = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(0, lookWhenShown);
            return;
        }
        shownText = box->text();
        buttonText = box->button(QMessageBox::Ok)->text();
        test::SaveScreenshot(box, "uikit_range_message_italian");
        // Pressing OK closes the box, which lets DDX_Text return.
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, lookWhenShown);
    CDataExchange dx(&dialog, true);
    // A uint8_t can hold 251, so the failure comes from the upper bound of 250, not from the type.
    std::uint8_t v = 0;
    DDX_Text(dx, edit, v, 1, 250);
    SetMessageBoxHook(none);

    // The box's text takes the bounds from the call, 1 and 250, while the button keeps its own
    // text, OK.
    EXPECT_TRUE(dx.Failed());
    EXPECT_EQ(shownText.toStdString(), "Inserire un numero intero tra 1 e 250.");
    EXPECT_EQ(buttonText.toStdString(), "OK");
}

} // namespace
} // namespace uikit
