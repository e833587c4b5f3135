/*
 * Writes a file by way of a uniquely named temporary file beside the target and renames it over
 * the target only on Commit, so the target holds either its old contents or the complete new ones.
 * Create opens the temporary, Write appends to it, and Commit syncs, closes, renames and then
 * syncs the directory. Discard, which the destructor also runs, closes and removes whatever
 * temporary is left. fd_ at or above 0 marks an open temporary, and tempPath_ stays non-empty
 * while a temporary exists on disk.
 */
#include "pluginsupport/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

// Finds the directory to sync after the rename: "a/b.dat" gives "a", "/b.dat" gives "/", and
// "b.dat" gives ".".
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd); // best effort: the rename itself has succeeded
        ::close(dfd);
    }
}

} // namespace

CAtomicFile::~CAtomicFile() {
    Discard();
}

void CAtomicFile::Fail(const char* what, int err) {
    // Messages name the target path, not the temporary: for example Cannot write "out.dat":
    // followed by the system text for err.
    error_ = std::string(what) + " \"" + path_ + "\": " + std::strerror(err);
}

bool CAtomicFile::Create(const std::string& path) {
    // Refused while a temporary is still open, so one object handles one file at a time.
    if (fd_ >= 0) {
        return false;
    }
    path_ = path;
    error_.clear();
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(random()));
        std::string candidate = path + suffix;
        // O_EXCL makes a name that is already on disk fail with EEXIST, which draws a new random
        // suffix; up to 16 names are tried, and any other error stops the loop at once.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            tempPath_ = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            Fail("Cannot create", errno);
            return false;
        }
    }
    Fail("Cannot create", EEXIST);
    return false;
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    // write may take fewer bytes than asked, so the loop advances by n each time; EINTR retries
    // the same bytes.
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write", errno);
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
    // The data must be on disk before the rename, or a crash could leave the target renamed to an
    // empty or partial file.
    if (::fsync(fd_) != 0) {
        Fail("Cannot write", errno);
        Discard();
        return false;
    }
    const int fd = fd_;
    // fd_ is cleared before close so that Discard or the destructor never closes the descriptor a
    // second time, even when close fails.
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail("Cannot write", errno);
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    // If the rename fails, the old target stays as it was and only the temporary is removed.
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        Fail("Cannot replace", errno);
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
    // Syncs the directory so the rename itself survives a crash; its failure does not change the
    // result.
    SyncDirectory(DirectoryOf(path_));
    return true;
}

void CAtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}
