// A written report is shown by the opener on a thread of its own; when the opener gives up (as
// xdg-open does without any browser) the window says that the report was written, where, and
// that it could not be opened. An opener that works says nothing.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <filesystem>

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "uikit/report_open.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

namespace uikit {
namespace {

std::string Opener(const testsupport::TempDir& dir, const char* name, const char* body) {
    const std::string path = dir.File(name);
    testsupport::WriteWholeFile(path, std::string("#!/bin/sh\n") + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

TEST(ReportOpen, AFailingOpenerIsSaidWithThePathAndAWorkingOneIsNot) {
    test::EnsureApplication();
    testsupport::TempDir dir;
    test::MessageBoxRecorder boxes;
    QWidget window;
    const QString report = QString::fromStdString(dir.File("Audit-1.htm"));

    const std::string works = Opener(dir, "works", "touch \"$1.seen\"");
    OpenWrittenReport(&window, report, {}, works);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::filesystem::exists(dir.File("Audit-1.htm.seen")); }, 60000));

    OpenWrittenReport(&window, report, {}, Opener(dir, "no-browser", "exit 3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().empty(); }, 60000));
    ASSERT_EQ(boxes.Texts().size(), 1u) << "the working opener said nothing";
    const QString text = boxes.Texts()[0];
    EXPECT_TRUE(text.startsWith("The report was written, but it could not be opened:\n" + report))
        << text.toStdString();
    EXPECT_TRUE(text.contains("status 3")) << text.toStdString();
    EXPECT_EQ(boxes.Boxes()[0].owner, &window);
}

// xdg-open tries one browser after another before it gives up; on a busy machine that takes
// many seconds. However long the opener takes to fail, the window is told.
TEST(ReportOpen, AnOpenerThatFailsSlowlyIsSaidToo) {
    test::EnsureApplication();
    testsupport::TempDir dir;
    test::MessageBoxRecorder boxes;
    QWidget window;
    const QString report = QString::fromStdString(dir.File("Audit-2.htm"));

    OpenWrittenReport(&window, report, {}, Opener(dir, "slow-no-browser", "sleep 5\nexit 3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().empty(); }, 60000));
    EXPECT_TRUE(boxes.Texts()[0].contains("status 3")) << boxes.Texts()[0].toStdString();
}

} // namespace
} // namespace uikit
