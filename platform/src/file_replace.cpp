#include "platform/file_replace.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// The temporary files this writer makes are hidden and carry the program's mark:
// ".pantegra-", eight lowercase hex digits, "." and the target's name (cut to fit a file name).
// No user's file and no other program's temporary is taken for one of them.
constexpr std::string_view kTemporaryMark = ".pantegra-";
constexpr std::size_t kTemporaryDigits = 8;
constexpr std::size_t kTemporaryPrefix = kTemporaryMark.size() + kTemporaryDigits + 1;
constexpr std::size_t kMaxEntryName = 255;

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part of a temporary file's name that names its target.
std::string_view TargetPart(std::string_view name) {
    return name.substr(0, kMaxEntryName - kTemporaryPrefix);
}

bool IsTemporaryName(std::string_view entry) {
    if (entry.size() <= kTemporaryPrefix || !entry.starts_with(kTemporaryMark) ||
        entry[kTemporaryPrefix - 1] != '.') {
        return false;
    }
    const std::string_view digits = entry.substr(kTemporaryMark.size(), kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string TemporaryName(std::string_view name, unsigned number) {
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", number);
    std::string temporary(kTemporaryMark);
    temporary += digits;
    temporary += '.';
    temporary += TargetPart(name);
    return temporary;
}

// Where a write of `path` puts its file: `path` itself, or, when links are followed and it is
// a link to a regular file, that file (so the link stays and the file it points at changes).
std::string PlacedPath(const std::string& path, LinkRule links) {
    struct stat named {};
    if (links != LinkRule::Follow || ::lstat(path.c_str(), &named) != 0 ||
        !S_ISLNK(named.st_mode)) {
        return path;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path; // a dangling link is replaced, as when links are not followed
    }
    std::string placed = resolved;
    std::free(resolved);
    struct stat target {};
    return ::stat(placed.c_str(), &target) == 0 && S_ISREG(target.st_mode) ? placed : path;
}

// Removes the temporary files in the folder that no living writer holds: those of `name`, and
// those of other targets that belong to this user (in a folder shared with other users, their
// files are not ours to judge). A file named with a time is never written again under its
// name, so only a write of another file can find what a writer of it killed in the middle
// left. A living writer holds the lock on its temporary file; one that died released it.
void RemoveStaleTemporaries(int dirFd, std::string_view name) {
    const int listFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) {
            continue;
        }
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const std::string_view entryName = entry->d_name;
        const bool ofTarget = entryName.substr(kTemporaryPrefix) == TargetPart(name);
        struct stat st {};
        struct stat named {};
        // Still the file under that name once locked: a writer renames its temporary over its
        // target while it holds the lock, and another may then make one of the same name.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            (ofTarget || st.st_uid == ::geteuid()) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
            (void)::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd); // releases the lock, after the name is gone
    }
    ::closedir(dir);
}

// Whether the disk of the open file `fd` shows less room than `needed` bytes; a disk that
// cannot tell its room (FAT under FUSE shows none at all) is taken at its word.
bool ShortOfRoom(int fd, std::size_t needed) {
    struct statvfs disk {};
    return ::fstatvfs(fd, &disk) != 0 ||
           static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < needed;
}

bool Fail(int err, int* error) {
    if (error != nullptr) {
        *error = err;
    }
    return false;
}

} // namespace

void RemoveStaleTemporaryFiles(const std::string& target) {
    const int dirFd = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        RemoveStaleTemporaries(dirFd, NameOf(target));
        ::close(dirFd);
    }
}

CAtomicFile::~CAtomicFile() {
    Discard();
}

void CAtomicFile::Fail(Step step, int err) {
    errorNumber_ = err;
    failedStep_ = step;
    refusedForRoom_ = false;
    const char* what = step == Step::Create  ? "Cannot create"
                       : step == Step::Write ? "Cannot write"
                                             : "Cannot replace";
    error_ = std::string(what) + " \"" + shownPath_ + "\"";
    // Through a followed link the file goes into the folder the link leads to: that folder
    // refused, not the link's own, which the user may well be able to write.
    if (path_ != shownPath_) {
        error_ += " in \"" + DirectoryOf(path_) + "\", the folder its link leads to";
    }
    error_ += std::string(": ") + std::strerror(err);
}

bool CAtomicFile::Create(const std::string& path, LinkRule links) {
    if (fd_ >= 0) {
        return false;
    }
    shownPath_ = path;
    path_ = PlacedPath(path, links);
    name_ = NameOf(path_);
    error_.clear();
    errorNumber_ = 0;
    failedStep_ = Step::None;
    refusedForRoom_ = false;
    dirFd_ = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) {
        Fail(Step::Create, errno);
        return false;
    }
    RemoveStaleTemporaries(dirFd_, name_);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = TemporaryName(name_, static_cast<unsigned>(random()));
        const int fd = ::openat(dirFd_, candidate.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            Fail(Step::Create, errno);
            Discard();
            return false;
        }
        // Ours from the moment we hold its lock and it still has its name: another writer's
        // clean-up may have taken it between the open and the lock.
        struct stat own {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &own) != 0 || own.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        tempName_ = std::move(candidate);
        struct stat old {};
        if (::fstatat(dirFd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(old.st_mode)) {
            // The new file keeps the permissions, the group where the writer may give it, and
            // (for root) the owner of the file it replaces; not its set-user-ID, set-group-ID
            // or sticky bit, and nothing of what a link in its place points at when the link
            // is not followed: the rename replaces the link itself.
            (void)::fchmod(fd, old.st_mode & 0777);
            (void)::fchown(fd, ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1), old.st_gid);
        }
        return true;
    }
    Fail(Step::Create, EEXIST);
    Discard();
    return false;
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(Step::Write, errno);
            // FAT under FUSE says EPERM where the kernel says ENOSPC: for want of room only
            // where the disk has less than the bytes still to write.
            refusedForRoom_ = errorNumber_ == EPERM && ShortOfRoom(fd_, size);
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CAtomicFile::Commit() {
    if (fd_ < 0) {
        return false;
    }
    if (::fsync(fd_) != 0) {
        Fail(Step::Write, errno);
        Discard();
        return false;
    }
    // The file replaces the target only in the folder the target's path names now.
    struct stat written {};
    struct stat named {};
    int moved = 0;
    if (::fstat(dirFd_, &written) != 0 || ::stat(DirectoryOf(path_).c_str(), &named) != 0) {
        moved = errno;
    } else if (written.st_dev != named.st_dev || written.st_ino != named.st_ino) {
        moved = ENOENT;
    }
    if (moved != 0) {
        Fail(Step::Replace, moved);
        Discard();
        return false;
    }
    // Renamed while it is still open and locked, so no one takes it for a stale one.
    if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0) {
        Fail(Step::Replace, errno);
        Discard();
        return false;
    }
    tempName_.clear();
    // The bytes are on the disk (fsync above); what close would report is no news any more.
    ::close(fd_);
    fd_ = -1;
    (void)::fsync(dirFd_); // best effort: makes the rename itself durable
    ::close(dirFd_);
    dirFd_ = -1;
    return true;
}

void CAtomicFile::Discard() {
    if (dirFd_ >= 0 && !tempName_.empty()) {
        // By the folder's descriptor: the name still reaches the file when the folder moved.
        (void)::unlinkat(dirFd_, tempName_.c_str(), 0);
    }
    tempName_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (dirFd_ >= 0) {
        ::close(dirFd_);
        dirFd_ = -1;
    }
}

bool CAtomicFile::LacksRoom() const {
    return platform::LacksRoom(errorNumber_) || refusedForRoom_;
}

bool CAtomicFile::WouldKeep(int existing) const {
    struct stat copy {};
    struct stat old {};
    return fd_ >= 0 && ::fstat(fd_, &copy) == 0 && ::fstat(existing, &old) == 0 &&
           old.st_nlink <= 1 && copy.st_uid == old.st_uid && copy.st_gid == old.st_gid &&
           (copy.st_mode & 0777) == (old.st_mode & 0777);
}

bool LacksRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

namespace {

// Writes `size` bytes at `offset`; `done` counts those that reached the file. 0 or an errno.
int WriteAllAt(int fd, const char* data, std::size_t size, off_t offset, std::size_t& done) {
    done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0 ? EIO : errno; // nothing taken: no use asking again
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int ReadAllAt(int fd, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0 ? EIO : errno; // the file was cut meanwhile
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

InPlaceOutcome RewriteInPlace(int fd, std::string_view bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return {false, errno, true};
    }
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != bytes.size()) {
        return {false, EINVAL, true};
    }
    std::string old(bytes.size(), '\0');
    if (const int err = ReadAllAt(fd, old.data(), old.size()); err != 0) {
        return {false, err, true};
    }
    // Puts back every old byte: a failed write may have changed more than it said it wrote
    // (a disk that took part of a write and then failed it). A part the disk will not take
    // again may never have changed (a write cut short by a limit did not reach it): the old
    // bytes are back when the file reads as them.
    auto putBack = [&] {
        std::size_t restored = 0;
        if (WriteAllAt(fd, old.data(), old.size(), 0, restored) != 0) {
            std::string now(old.size(), '\0');
            if (ReadAllAt(fd, now.data(), now.size()) != 0 || now != old) {
                return false;
            }
        }
        return ::fsync(fd) == 0;
    };
    std::size_t done = 0;
    if (const int err = WriteAllAt(fd, bytes.data(), bytes.size(), 0, done); err != 0) {
        return {false, err, putBack()};
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        return {false, err, putBack()};
    }
    return {true, 0, true};
}

bool ReplaceFileContents(const std::string& target, std::string_view bytes, int* error,
                         LinkRule links, std::string* errorText) {
    CAtomicFile file;
    if (!file.Create(target, links) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        if (errorText != nullptr) {
            *errorText = file.ErrorText();
        }
        return Fail(file.ErrorNumber(), error);
    }
    return true;
}

bool CopyFileReplacing(const std::string& source, const std::string& target, int* error) {
    // The program copies its own installed files (help in the user's language): a link among
    // them is the installer's; a FIFO or a device is refused at once.
    CRegularFile input;
    if (!input.Open(source, O_RDONLY, LinkRule::Follow)) {
        return Fail(input.ErrorNumber(), error);
    }
    CAtomicFile file;
    bool ok = file.Create(target);
    int err = file.ErrorNumber();
    char buffer[65536];
    while (ok) {
        const long n = input.ReadUpTo(buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            err = input.ErrorNumber();
            break;
        }
        if (n > 0 && !file.Write(buffer, static_cast<std::size_t>(n))) {
            ok = false;
            err = file.ErrorNumber();
        } else if (static_cast<std::size_t>(n) < sizeof buffer) {
            ok = file.Commit();
            err = file.ErrorNumber();
            break;
        }
    }
    return ok ? true : Fail(err, error);
}

} // namespace platform
