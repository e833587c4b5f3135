// Each way the program runs something modal (a message box, a modal dialog, a file dialog) is
// known by when it began while it runs: a run begun after some moment is told apart from one
// that had begun before, also when it runs as deep as an earlier run that has ended.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdint>
#include <functional>

#include "uikit/dialog.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/modal_runs.h"
#include "uikit/test/application.h"

namespace uikit {
namespace {

// Runs one modal run of the way under test, calling `inside` while it is under way.
using Runner = std::function<void(const std::function<void()>& inside)>;

struct Way {
    const char* name;
    Runner run;
};

void AskBox(const std::function<void()>& inside) {
    const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest&) {
        inside();
        return IDOK;
    });
    MessageBox(nullptr, QStringLiteral("Go on?"));
    SetMessageBoxHook(previous);
}

void RunDialog(const std::function<void()>& inside) {
    CDialog dialog(nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        inside();
        dialog.EndDialog(IDOK);
    });
    dialog.DoModal();
}

void ChooseFile(const std::function<void()>& inside) {
    const FileDialogHook previous = SetFileDialogHook([&](const FileDialogRequest&) {
        inside();
        return std::optional<QString>();
    });
    GetOpenFileName({});
    SetFileDialogHook(previous);
}

TEST(ModalRuns, ARunBegunAfterAMomentIsToldApartFromOneAsDeepThatHasEnded) {
    test::EnsureApplication();
    for (const Way& way : {Way{"message box", AskBox}, Way{"modal dialog", RunDialog},
                           Way{"file dialog", ChooseFile}}) {
        SCOPED_TRACE(way.name);
        const std::uint64_t before = ModalRunsBegun();
        EXPECT_FALSE(ModalRunUnderWaySince(before));
        // A moment inside a first run, as a window opened from it notes it.
        std::uint64_t inFirst = 0;
        bool firstSeen = false;
        way.run([&] {
            firstSeen = ModalRunUnderWaySince(before);
            inFirst = ModalRunsBegun();
        });
        EXPECT_TRUE(firstSeen) << "a run under way was not known";
        EXPECT_FALSE(ModalRunUnderWaySince(before)) << "a run that has ended is still known";
        // A second run at the same depth began after that moment; the first did not.
        bool secondSeen = false;
        way.run([&] { secondSeen = ModalRunUnderWaySince(inFirst); });
        EXPECT_TRUE(secondSeen) << "a later run as deep as the first was taken for it";
        bool nestedSeenFromItsOwnStart = true;
        way.run([&] {
            const std::uint64_t outer = ModalRunsBegun();
            nestedSeenFromItsOwnStart = ModalRunUnderWaySince(outer);
        });
        EXPECT_FALSE(nestedSeenFromItsOwnStart) << "the run a moment is in counts as later";
        EXPECT_FALSE(ModalRunUnderWaySince(before));
    }
}

} // namespace
} // namespace uikit
