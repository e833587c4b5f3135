// Errors a disk reports that the writer must read rightly: a write refused after its bytes
// reached the file (a disk that took part of a write and then failed it), and a refusal with
// EPERM on a disk with plenty of room, which is no full disk. This program stands in for
// write(2) and pwrite(2) so that a file can fail as such a disk does; every other file is
// written as the system writes it.
#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>

#include "test_support.h"

namespace {

// The failures armed: each of the next writes to files whose path holds `pathPart` fails with
// `error`, its bytes reaching the file first or not, as `reaching` says for each in turn.
struct ArmedFailure {
    std::string pathPart;
    int error = 0;
    std::deque<bool> reaching;
};

ArmedFailure& Armed() {
    static ArmedFailure armed;
    return armed;
}

// Arms failures for one test's span.
class CFailingWrites {
public:
    CFailingWrites(std::string pathPart, int error, std::deque<bool> reaching) {
        Armed() = {std::move(pathPart), error, std::move(reaching)};
    }
    ~CFailingWrites() { Armed() = {}; }
    CFailingWrites(const CFailingWrites&) = delete;
    CFailingWrites& operator=(const CFailingWrites&) = delete;
};

// Whether this write to `fd` fails (taken from the armed ones), and whether its bytes reach
// the file first.
std::optional<bool> Fails(int fd) {
    ArmedFailure& armed = Armed();
    if (armed.reaching.empty()) {
        return std::nullopt;
    }
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(proc.c_str(), link, sizeof link);
    if (n <= 0 || std::string_view(link, static_cast<std::size_t>(n)).find(armed.pathPart) ==
                      std::string_view::npos) {
        return std::nullopt;
    }
    const bool reaches = armed.reaching.front();
    armed.reaching.pop_front();
    return reaches;
}

} // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    const std::optional<bool> fails = Fails(fd);
    if (!fails) {
        return ::syscall(SYS_pwrite64, fd, data, size, offset);
    }
    if (*fails) {
        (void)::syscall(SYS_pwrite64, fd, data, size, offset);
    }
    errno = Armed().error;
    return -1;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    const std::optional<bool> fails = Fails(fd);
    if (!fails) {
        return ::syscall(SYS_write, fd, data, size);
    }
    if (*fails) {
        (void)::syscall(SYS_write, fd, data, size);
    }
    errno = Armed().error;
    return -1;
}

namespace {

using platform_test::ReadFile;
using platform_test::TempDir;
using platform_test::WriteFile;

// A write that failed may have changed bytes it never counted as written: every old byte goes
// back, and a file that could not be put back is said so, never said to be as it was.
TEST(WriteErrors, AFailedRewriteInPlacePutsBackEveryOldByteOrSaysItCouldNot) {
    const std::string old(5120, 'o');
    const std::string next(5120, 'n');
    const struct {
        const char* what;
        std::deque<bool> reaching; // the failing writes: whether each one's bytes reached
        bool oldKept;
        const std::string& after;
    } cases[] = {
        {"the new bytes reached the disk, which takes the old ones again", {true}, true, old},
        {"the new bytes reached the disk, which takes nothing more",
         {true, false, false},
         false,
         next},
        {"nothing reached the disk, which takes nothing more", {false, false, false}, true, old},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string target = dir.File("Config.KG6");
        WriteFile(target, old);
        const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        platform::InPlaceOutcome outcome;
        {
            const CFailingWrites failing("/Config.KG6", EIO, c.reaching);
            outcome = platform::RewriteInPlace(fd, next);
        }
        ::close(fd);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.error, EIO);
        EXPECT_EQ(outcome.oldKept, c.oldKept);
        EXPECT_TRUE(ReadFile(target) == c.after) << "the file holds other bytes than said";
    }
}

// EPERM said for the bytes of a file the writer made and holds open is a full disk only where
// the disk has no room for them (FAT under FUSE says so); on a disk with room it is a refusal
// like any other, and the write says what was refused, not that the disk is full.
TEST(WriteErrors, AnEpermOnADiskWithRoomIsNoFullDisk) {
    TempDir dir;
    const std::string target = dir.File("Config.KG6");
    WriteFile(target, "old image");
    platform::CAtomicFile file;
    ASSERT_TRUE(file.Create(target));
    {
        const CFailingWrites failing("/.pantegra-", EPERM, {false});
        EXPECT_FALSE(file.Write("new image", 9));
    }
    EXPECT_EQ(file.ErrorNumber(), EPERM);
    EXPECT_EQ(file.FailedStep(), platform::CAtomicFile::Step::Write);
    EXPECT_FALSE(file.LacksRoom());
    file.Discard();
    EXPECT_EQ(ReadFile(target), "old image");
}

} // namespace
