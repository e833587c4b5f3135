#include "hive_file.h"

#include "text_codec.h"

#include "platform/file_replace.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// Larger files are not registry hives this program wrote or would want to load.
constexpr std::size_t kMaxHiveBytes = 64u * 1024u * 1024u;

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

void ReportFailure(const char* what, const std::string& path, int err) {
    std::fprintf(stderr, "pantegra: cannot %s registry file %s: %s\n", what, path.c_str(),
                 std::strerror(err));
}

// Creates `dir` and its parents; true when it is a directory afterwards.
bool MakeDirectories(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const std::string parent = DirectoryOf(dir);
    if (parent != dir && !MakeDirectories(parent)) {
        return false;
    }
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// A link to the hive is followed, so the file it points at is the one rewritten.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return path;
}

// Writes `text` to a new file beside `target` and renames it over `target`.
bool ReplaceFile(const std::string& target, const std::string& text) {
    int err = 0;
    if (!ReplaceFileContents(target, text, &err)) {
        ReportFailure("write", target, err);
        return false;
    }
    return true;
}

} // namespace

std::string DecodeHiveBytes(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (bytes.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        return Utf16ToUtf8(p + 2, bytes.size() - 2, false);
    }
    if (bytes.size() >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        return Utf16ToUtf8(p + 2, bytes.size() - 2, true);
    }
    if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        return std::string(bytes.substr(3));
    }
    return std::string(bytes);
}

std::optional<std::string> ReadHiveText(const std::string& path) {
    // The program's own settings: a link to the hive is followed (see ResolveTarget).
    const WholeFileResult read = ReadWholeFile(path, kMaxHiveBytes, LinkRule::Follow);
    if (!read.bytes) {
        // A missing hive is an empty one; a folder, FIFO or device is no hive, and must not
        // be replaced by one.
        if (read.error == WholeFileError::CannotOpen && read.errorNumber == ENOENT) {
            return std::string();
        }
        errno = read.errorNumber;
        return std::nullopt;
    }
    return DecodeHiveBytes(*read.bytes);
}

bool UpdateHiveFile(const std::string& path,
                    const std::function<std::optional<std::string>(const std::string& text,
                                                                   bool& failed)>& change) {
    const std::string target = ResolveTarget(path);
    if (!MakeDirectories(DirectoryOf(target))) {
        ReportFailure("create the folder of", target, errno);
        return false;
    }
    const std::string lockPath = target + ".lock";
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (lock.Get() < 0) {
        ReportFailure("lock", target, errno);
        return false;
    }
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            ReportFailure("lock", target, errno);
            return false;
        }
    }
    // What a writer killed before its rename left (the write below would remove them too,
    // but an update that changes nothing writes nothing).
    RemoveStaleTemporaryFiles(target);
    const std::optional<std::string> text = ReadHiveText(target);
    if (!text) {
        ReportFailure("read", target, errno);
        return false;
    }
    bool failed = false;
    const std::optional<std::string> updated = change(*text, failed);
    if (failed) {
        return false;
    }
    // The lock is released when `lock` closes, after the new file is in place.
    return !updated || ReplaceFile(target, *updated);
}

} // namespace platform::detail
