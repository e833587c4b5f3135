// The one writer behind every file the program replaces: whole or not at all, the replaced
// file's permissions kept, no temporary file left behind on any path.
#include "platform/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::CAtomicFile;
using platform_test::ReadFile;
using platform_test::TempDir;
using platform_test::WriteFile;

std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileReplace, ReplacedFileKeepsItsPermissionsAndNothingElseIsLeft) {
    TempDir dir;
    const std::string target = dir.File("settings.reg");
    WriteFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    EXPECT_TRUE(platform::ReplaceFileContents(target, "new contents"));
    EXPECT_EQ(ReadFile(target), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    WriteFile(dir.File("source.chm"), "help");
    EXPECT_TRUE(platform::CopyFileReplacing(dir.File("source.chm"), target));
    EXPECT_EQ(ReadFile(target), "help");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"settings.reg", "source.chm"}));
}

TEST(FileReplace, FailuresLeaveTheTargetAsItWasAndSayWhy) {
    TempDir dir;
    const std::string target = dir.File("Pantegra.chm");
    WriteFile(target, "english help");
    fs::create_directory(dir.File("folder"));

    int error = 0;
    EXPECT_FALSE(platform::CopyFileReplacing(dir.File("missing.chm"), target, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(platform::CopyFileReplacing(dir.File("folder"), target, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(platform::ReplaceFileContents(dir.File("absent/x.txt"), "bytes", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(ReadFile(target), "english help");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Pantegra.chm", "folder"}));
}

TEST(FileReplace, PieceByPieceOnlyACommittedFileReplacesTheTarget) {
    TempDir dir;
    const std::string target = dir.File("audit.txt");
    WriteFile(target, "previous audit\r\n");
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Create(target));
        EXPECT_FALSE(file.Create(target)); // one file at a time
        ASSERT_TRUE(file.Write("DXS*\r\n", 6));
        EXPECT_EQ(ReadFile(target), "previous audit\r\n");
    } // dropped without Commit
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"audit.txt"});
    EXPECT_EQ(ReadFile(target), "previous audit\r\n");

    CAtomicFile file;
    ASSERT_TRUE(file.Create(target));
    ASSERT_TRUE(file.Write("DXS*\r\n", 6));
    ASSERT_TRUE(file.Write("DXE*1*1\r\n", 9));
    EXPECT_TRUE(file.Commit());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadFile(target), "DXS*\r\nDXE*1*1\r\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"audit.txt"});

    CAtomicFile nowhere;
    EXPECT_FALSE(nowhere.Create(dir.File("absent/audit.txt")));
    EXPECT_EQ(nowhere.ErrorNumber(), ENOENT);
    EXPECT_NE(nowhere.ErrorText().find("absent/audit.txt"), std::string::npos);
}

} // namespace
