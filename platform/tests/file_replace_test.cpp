// The one writer behind every file the program replaces: whole or not at all, the replaced
// file's permissions kept, no temporary file left behind on any path.
#include "platform/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "test_support.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/Unprivileged.h"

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

// A writer killed before its rename leaves its temporary file; the next write of the same
// file removes it, and leaves alone the temporary of a writer still at work and files that
// only look like temporaries.
TEST(FileReplace, NextWriteRemovesWhatAKilledWriterLeftButNotALiveWritersFile) {
    TempDir dir;
    const std::string target = dir.File("Config.KG6");
    WriteFile(target, "old image");
    ASSERT_TRUE(testsupport::KilledWhileWriting(
        [&] { platform::ReplaceFileContents(target, "a new image, longer than a byte"); }));
    EXPECT_EQ(ReadFile(target), "old image");
    ASSERT_EQ(testsupport::TemporariesBeside(target).size(), 1u);
    WriteFile(dir.File(".pantegra-nothex!!.Config.KG6"), "not one of ours");
    WriteFile(dir.File(".pantegra-0badf00d."), "no target's");
    fs::create_directory(dir.File(".pantegra-0badf00d.folder"));

    CAtomicFile live;
    ASSERT_TRUE(live.Create(target));
    ASSERT_TRUE(live.Write("first", 5));
    EXPECT_TRUE(platform::ReplaceFileContents(target, "second"));
    EXPECT_EQ(ReadFile(target), "second");
    EXPECT_TRUE(live.Commit()) << live.ErrorText(); // its temporary survived the second write
    EXPECT_EQ(ReadFile(target), "first");
    EXPECT_EQ(Entries(dir),
              (std::vector<std::string>{".pantegra-0badf00d.", ".pantegra-0badf00d.folder",
                                        ".pantegra-nothex!!.Config.KG6", "Config.KG6"}));
}

// Files named with a time are never written again under their name, so their own next write
// cannot be what removes a killed writer's temporary: any write into the folder removes the
// stale temporaries of every target there, and leaves those that a living writer holds.
TEST(FileReplace, AWriteIntoAFolderRemovesTheStaleTemporariesOfOtherTargets) {
    TempDir dir;
    CAtomicFile live;
    ASSERT_TRUE(live.Create(dir.File("audit 10-01.txt")));
    ASSERT_TRUE(live.Write("DXS*", 4));
    ASSERT_TRUE(testsupport::KilledWhileWriting([&] {
        platform::ReplaceFileContents(dir.File("audit 10-02.txt"), "DXS*VLM*VA*V0/6*1\r\n");
    }));
    // What writers killed before left, for other targets.
    WriteFile(dir.File(".pantegra-0badf00d.audit 10-03.txt"), "DXS*");
    WriteFile(dir.File(".pantegra-12345678.report 10-04.htm"), "<html>");
    ASSERT_EQ(testsupport::TemporariesIn(dir.Path()).size(), 4u);
    // In a folder shared with another user, that user's files are left to that user's writes.
    const std::string othersFile = dir.File(".pantegra-0000abcd.other user.txt");
    const bool root = ::geteuid() == 0;
    if (root) {
        WriteFile(othersFile, "DXS*");
        ASSERT_EQ(::chown(othersFile.c_str(), 4321, 4321), 0);
    }

    EXPECT_TRUE(platform::ReplaceFileContents(dir.File("audit 10-05.txt"), "DXE*1*1\r\n"));
    std::vector<std::string> left = testsupport::TemporariesBeside(dir.File("audit 10-01.txt"));
    if (root) {
        left.push_back(".pantegra-0000abcd.other user.txt");
        std::sort(left.begin(), left.end());
    }
    EXPECT_EQ(testsupport::TemporariesIn(dir.Path()), left);
    EXPECT_TRUE(live.Commit()) << live.ErrorText();
    if (root) {
        fs::remove(othersFile);
    }
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"audit 10-01.txt", "audit 10-05.txt"}));
}

// The clean-up takes only the temporaries this writer makes: a user's own files whose names
// end in ".tmp" and eight hex digits (a date is eight hex digits), and another program's
// temporaries of that shape, stay beside a file written into their folder; a stale temporary
// of this writer's own shape there still goes.
TEST(FileReplace, AWriteLeavesFilesItDidNotMakeAlone) {
    TempDir dir;
    const std::vector<std::string> others = {"holiday.tmp20240315", "notes.tmpdeadbeef",
                                             "export.csv.tmp0badf00d", ".tmp12345678"};
    for (const std::string& name : others) {
        WriteFile(dir.File(name), "not the writer's");
    }
    ASSERT_TRUE(testsupport::KilledWhileWriting(
        [&] { platform::ReplaceFileContents(dir.File("audit 10-02.txt"), "DXS*VLM*\r\n"); }));
    ASSERT_EQ(testsupport::TemporariesIn(dir.Path()).size(), 1u);

    EXPECT_TRUE(platform::ReplaceFileContents(dir.File("export.csv"), "1;2\r\n"));
    std::vector<std::string> expected = others;
    expected.push_back("export.csv");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir), expected);
    for (const std::string& name : others) {
        EXPECT_EQ(ReadFile(dir.File(name)), "not the writer's") << name;
    }
}

// The replaced file's permission bits are kept, but not its set-user-ID, set-group-ID and
// sticky bits; a link where the file was is replaced, not looked through: the new file takes
// nothing from the file the link points at, which stays as it was.
TEST(FileReplace, OnlyThePermissionBitsOfTheReplacedFileItselfAreKept) {
    TempDir dir;
    const std::string program = dir.File("tool");
    WriteFile(program, "old");
    ASSERT_EQ(::chmod(program.c_str(), 06750), 0);
    ASSERT_TRUE(platform::ReplaceFileContents(program, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);

    const std::string secret = dir.File("secret");
    WriteFile(secret, "private");
    ASSERT_EQ(::chmod(secret.c_str(), 0604), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(secret.c_str(), 4321, 4321), 0);
    }
    const std::string link = dir.File("Config.KG6");
    fs::create_symlink(secret, link);
    ASSERT_TRUE(platform::ReplaceFileContents(link, "image"));
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(ReadFile(link), "image");
    EXPECT_EQ(ReadFile(secret), "private");
}

// A file the user chose that is a link to a regular file (in another folder): a write that
// follows it replaces the file the link points at, keeping that file's permissions, with its
// temporary file beside that file, and the link stays as it was. A link to no regular file is
// replaced as when links are not followed.
TEST(FileReplace, AWriteThatFollowsAUsersLinkUpdatesTheFileItPointsAt) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string file = dir.File("real/prices.tlp");
    WriteFile(file, "old prices");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const std::string link = dir.File("current.tlp");
    fs::create_symlink("real/prices.tlp", link);

    ASSERT_TRUE(testsupport::KilledWhileWriting([&] {
        platform::ReplaceFileContents(link, "half written", nullptr, platform::LinkRule::Follow);
    }));
    EXPECT_EQ(testsupport::TemporariesBeside(file).size(), 1u);
    EXPECT_EQ(testsupport::TemporariesBeside(link), std::vector<std::string>{});

    EXPECT_TRUE(
        platform::ReplaceFileContents(link, "new prices", nullptr, platform::LinkRule::Follow));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("real/prices.tlp"));
    EXPECT_EQ(ReadFile(file), "new prices");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"current.tlp", "real"}));
    EXPECT_EQ(testsupport::TemporariesIn(dir.File("real")), std::vector<std::string>{});

    CAtomicFile piecewise;
    ASSERT_TRUE(piecewise.Create(link, platform::LinkRule::Follow));
    ASSERT_TRUE(piecewise.Write("third", 5));
    EXPECT_TRUE(piecewise.Commit()) << piecewise.ErrorText();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(file), "third");

    const std::string dangling = dir.File("gone.tlp");
    fs::create_symlink("real/missing.tlp", dangling);
    EXPECT_TRUE(
        platform::ReplaceFileContents(dangling, "bytes", nullptr, platform::LinkRule::Follow));
    EXPECT_FALSE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadFile(dangling), "bytes");
    EXPECT_FALSE(fs::exists(dir.File("real/missing.tlp")));
}

// A file the user chose through a link into a folder the user cannot write (the link's own
// folder can be written): the failure names the folder that refused. As root, permissions
// refuse nothing, so the write runs as a user they bind.
TEST(FileReplace, AWriteThroughALinkNamesTheFolderThatRefused) {
    TempDir dir;
    fs::permissions(dir.Path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(dir.File("mine"));
    fs::permissions(dir.File("mine"), fs::perms::all);
    fs::create_directory(dir.File("locked"));
    const std::string file = dir.File("locked/prices.tlp");
    WriteFile(file, "old prices");
    fs::permissions(file, fs::perms::all);
    fs::permissions(dir.File("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    const std::string link = dir.File("mine/current.tlp");
    fs::create_symlink("../locked/prices.tlp", link);
    const std::string plain = dir.File("locked/other.tlp");

    const auto texts = testsupport::AsUnprivileged([&] {
        CAtomicFile throughLink;
        CAtomicFile direct;
        throughLink.Create(link, platform::LinkRule::Follow);
        direct.Create(plain, platform::LinkRule::Follow);
        return throughLink.ErrorText() + "\n" + direct.ErrorText();
    });
    fs::permissions(dir.File("locked"), fs::perms::owner_all);
    if (!texts) {
        GTEST_SKIP() << "runs as root and cannot become another user here";
    }
    const std::string locked = fs::canonical(dir.File("locked")).string();
    const std::string refused = "Cannot create \"" + link + "\" in \"" + locked +
                                "\", the folder its link leads to: Permission denied";
    EXPECT_EQ(*texts, refused + "\nCannot create \"" + plain + "\": Permission denied");
    EXPECT_EQ(ReadFile(file), "old prices");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::TemporariesIn(dir.File("mine")), std::vector<std::string>{});
}

// The folder moves away (a disk pulled, a folder renamed) between the write and the rename:
// the file is not put where the user no longer looks, and its temporary goes with the failure.
TEST(FileReplace, FolderMovedDuringAWriteFailsAndLeavesNoTemporary) {
    TempDir dir;
    fs::create_directory(dir.File("disk"));
    WriteFile(dir.File("disk/Config.KG6"), "old image");
    CAtomicFile file;
    ASSERT_TRUE(file.Create(dir.File("disk/Config.KG6")));
    ASSERT_TRUE(file.Write("new image", 9));
    fs::rename(dir.File("disk"), dir.File("moved"));

    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.ErrorNumber(), ENOENT);
    EXPECT_EQ(ReadFile(dir.File("moved/Config.KG6")), "old image");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"moved"});
    EXPECT_EQ(testsupport::TemporariesBeside(dir.File("moved/Config.KG6")),
              std::vector<std::string>{});

    // A new folder under the old name is not the one the file was written in either.
    fs::create_directory(dir.File("disk"));
    ASSERT_TRUE(file.Create(dir.File("disk/Config.KG6")));
    ASSERT_TRUE(file.Write("x", 1));
    fs::rename(dir.File("disk"), dir.File("moved/inner"));
    fs::create_directory(dir.File("disk"));
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(fs::is_empty(dir.File("disk")));
    EXPECT_TRUE(fs::is_empty(dir.File("moved/inner")));
}

} // namespace

// A rewrite in place, for where a copy cannot be made: a write that fails part way (here the
// file-size limit cuts it after 4096 bytes, as a full disk cuts a write where a rewrite needs
// room) puts back what it had written; a file of another size is not touched; a whole
// rewrite is the file itself, under every name it has.
TEST(FileReplace, ARewriteInPlacePutsTheOldBytesBackWhenItFailsPartWay) {
    TempDir dir;
    const std::string target = dir.File("Config.KG6");
    const std::string old(5120, 'o');
    const std::string next(5120, 'n');
    WriteFile(target, old);
    ASSERT_EQ(::link(target.c_str(), dir.File("other.kg6").c_str()), 0);
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    const platform::InPlaceOutcome longer = platform::RewriteInPlace(fd, std::string(6000, 'n'));
    EXPECT_FALSE(longer.written);
    EXPECT_EQ(longer.error, EINVAL);
    EXPECT_EQ(ReadFile(target), old);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit cut = saved;
    cut.rlim_cur = 4096;
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
    const platform::InPlaceOutcome cutShort = platform::RewriteInPlace(fd, next);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(cutShort.written);
    EXPECT_EQ(cutShort.error, EFBIG);
    EXPECT_TRUE(cutShort.oldKept);
    EXPECT_EQ(ReadFile(target), old);

    EXPECT_TRUE(platform::RewriteInPlace(fd, next).written);
    ::close(fd);
    EXPECT_EQ(ReadFile(dir.File("other.kg6")), next);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Config.KG6", "other.kg6"}));
}
