#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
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

void SyncDirectory(const std::string& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd); // best effort: makes the rename itself durable
        ::close(dfd);
    }
}

bool Fail(int err, int* error) {
    if (error != nullptr) {
        *error = err;
    }
    return false;
}

} // namespace

CAtomicFile::~CAtomicFile() {
    Discard();
}

void CAtomicFile::Fail(const char* what, int err) {
    errorNumber_ = err;
    error_ = std::string(what) + " \"" + path_ + "\": " + std::strerror(err);
}

bool CAtomicFile::Create(const std::string& path) {
    if (fd_ >= 0) {
        return false;
    }
    path_ = path;
    error_.clear();
    errorNumber_ = 0;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(random()));
        std::string candidate = path + suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            tempPath_ = std::move(candidate);
            struct stat old {};
            if (::stat(path.c_str(), &old) == 0) {
                // The new file keeps the permissions (and, for root, the owner) of the one
                // it replaces.
                (void)::fchmod(fd, old.st_mode & 07777);
                if (::geteuid() == 0) {
                    (void)::fchown(fd, old.st_uid, old.st_gid);
                }
            }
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
    if (::fsync(fd_) != 0) {
        Fail("Cannot write", errno);
        Discard();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail("Cannot write", errno);
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        Fail("Cannot replace", errno);
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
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

bool ReplaceFileContents(const std::string& target, std::string_view bytes, int* error) {
    CAtomicFile file;
    if (!file.Create(target) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        return Fail(file.ErrorNumber(), error);
    }
    return true;
}

bool CopyFileReplacing(const std::string& source, const std::string& target, int* error) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(errno, error);
    }
    CAtomicFile file;
    bool ok = file.Create(target);
    int err = file.ErrorNumber();
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false;
            err = errno;
        } else if (n == 0) {
            ok = file.Commit();
            err = file.ErrorNumber();
            break;
        } else if (!file.Write(buffer, static_cast<std::size_t>(n))) {
            ok = false;
            err = file.ErrorNumber();
        }
    }
    ::close(fd);
    return ok ? true : Fail(err, error);
}

} // namespace platform
