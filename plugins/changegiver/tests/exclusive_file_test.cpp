// Whole-file writes of files the writer may write but not read (a report left write-only): such
// a file cannot be rewritten in place with its old bytes kept to put back, so it is replaced
// through a copy, whoever owns it, as it always was.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/ExclusiveFile.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using cambiora::ExclusiveWrite;
using cambiora::WriteFileExclusive;

TEST(ExclusiveFile, AFileTheWriterMayWriteButNotReadIsReplacedWhole) {
    const struct {
        const char* what;
        uid_t owner;
        fs::perms mode;
    } cases[] = {
        {"another user's", 0,
         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write},
        {"the writer's own", testsupport::kUnprivilegedId, fs::perms::owner_write},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        fs::permissions(dir.Path(), fs::perms::all);
        const std::string target = dir.File("Report.htm");
        testsupport::WriteWholeFile(target, std::string(512, 'o'));
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
        fs::permissions(target, c.mode);
        const std::string next(512, 'n');

        const auto said = testsupport::AsUnprivileged([&] {
            const ExclusiveWrite write = WriteFileExclusive(target, next.data(), next.size());
            return std::to_string(write.written) + " " + std::to_string(write.error);
        });
        if (!said) {
            GTEST_SKIP() << "runs as root and cannot become another user here";
        }
        EXPECT_EQ(*said, "1 0");
        EXPECT_TRUE(testsupport::ReadWholeFile(target) == next);
        EXPECT_EQ(fs::status(target).permissions(), c.mode);
        EXPECT_EQ(testsupport::TemporariesIn(dir.Path()), std::vector<std::string>{});
    }
}

} // namespace
