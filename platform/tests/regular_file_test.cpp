// The one way loaders open a file: a regular file opens, blocking again for its reads; a FIFO,
// a device, a folder or (unless followed on purpose) a link is refused at once with its reason.
#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"
#include "testsupport/Fifo.h"

namespace {

namespace fs = std::filesystem;
using platform::CRegularFile;
using platform::FileRefusal;
using platform::LinkRule;
using platform_test::TempDir;
using platform_test::WriteFile;

// Runs each case through Open and checks whether the file opened, its refusal, its errno, and what
// the RegularFileRefusal pre-check reports.
TEST(RegularFile, OpensARegularFileAndRefusesEverythingElseWithItsReason) {
    TempDir dir;
    WriteFile(dir.File("file"), "bytes");
    ASSERT_TRUE(testsupport::MakeFifo(dir.File("fifo")));
    fs::create_directory(dir.File("folder"));
    fs::create_symlink(dir.File("file"), dir.File("link"));
    fs::create_symlink(dir.File("fifo"), dir.File("link to fifo"));
    // The link points at a path that does not exist.
    fs::create_symlink(dir.File("missing"), dir.File("dangling"));
    const struct {
        std::string path;
        LinkRule links;
        FileRefusal refusal;
        int errorNumber;
    } cases[] = {
        {dir.File("file"), LinkRule::Refuse, FileRefusal::None, 0},
        {dir.File("fifo"), LinkRule::Refuse, FileRefusal::NotRegularFile, EINVAL},
        {"/dev/null", LinkRule::Refuse, FileRefusal::NotRegularFile, EINVAL},
        {dir.File("folder"), LinkRule::Refuse, FileRefusal::NotRegularFile, EISDIR},
        {dir.File("missing"), LinkRule::Refuse, FileRefusal::CannotOpen, ENOENT},
        {dir.File("link"), LinkRule::Refuse, FileRefusal::SymbolicLink, ELOOP},
        {dir.File("dangling"), LinkRule::Refuse, FileRefusal::SymbolicLink, ELOOP},
        {dir.File("link"), LinkRule::Follow, FileRefusal::None, 0},
        {dir.File("link to fifo"), LinkRule::Follow, FileRefusal::NotRegularFile, EINVAL},
        {dir.File("dangling"), LinkRule::Follow, FileRefusal::CannotOpen, ENOENT},
    };
    for (const auto& c : cases) {
        const std::string what = c.path + (c.links == LinkRule::Follow ? " followed" : "");
        CRegularFile file;
        bool opened = false;
        // Open runs while the FIFO has no writer, and the check expects it to return, so trying a
        // FIFO must not hang.
        EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(dir.File("fifo"), [&] {
            opened = file.Open(c.path, O_RDONLY, c.links);
        })) << what;
        EXPECT_EQ(opened, c.refusal == FileRefusal::None) << what;
        EXPECT_EQ(file.IsOpen(), opened) << what;
        EXPECT_EQ(file.Refusal(), c.refusal) << what;
        EXPECT_EQ(file.ErrorNumber(), c.errorNumber) << what;
        // The pre-check sees only the file's type and links, so a missing file reports None there.
        const FileRefusal seen = platform::RegularFileRefusal(c.path, c.links);
        EXPECT_EQ(seen, c.refusal == FileRefusal::CannotOpen ? FileRefusal::None : c.refusal)
            << what;
        if (opened) {
            // The open leaves the descriptor blocking, as the file's reads need.
            EXPECT_EQ(::fcntl(file.Fd(), F_GETFL) & O_NONBLOCK, 0) << what;
            char bytes[8] = {};
            // The file holds five bytes; the zeroed rest of the buffer ends the string.
            EXPECT_EQ(file.ReadUpTo(bytes, sizeof bytes), 5) << what;
            EXPECT_EQ(std::string(bytes), "bytes") << what;
            // The descriptor is opened close-on-exec.
            EXPECT_NE(::fcntl(file.Fd(), F_GETFD) & FD_CLOEXEC, 0) << what;
        }
    }
}

TEST(RegularFile, OpensForWritingWithoutCreatingAndGivesItsDescriptorAway) {
    TempDir dir;
    WriteFile(dir.File("file"), "bytes");
    CRegularFile file;
    // O_CREAT is not honoured: a missing file fails with ENOENT and nothing is created.
    EXPECT_FALSE(file.Open(dir.File("new"), O_WRONLY | O_CREAT));
    EXPECT_EQ(file.ErrorNumber(), ENOENT);
    EXPECT_FALSE(fs::exists(dir.File("new")));
    ASSERT_TRUE(file.Open(dir.File("file"), O_RDWR | O_TRUNC));
    // O_TRUNC is not honoured either, so the file keeps its five bytes.
    EXPECT_EQ(fs::file_size(dir.File("file")), 5u); // never truncated
    // Release hands the descriptor to the caller, who must close it, and leaves the object closed.
    const int fd = file.Release();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(::write(fd, "B", 1), 1);
    ::close(fd);
    // The write at offset 0 replaced only the first byte.
    EXPECT_EQ(platform_test::ReadFile(dir.File("file")), "Bytes");
}

} // namespace
