#include "platform/file_replace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(int err, int* error) {
    if (error != nullptr) {
        *error = err;
    }
    return false;
}

} // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Fail(const char* what, int err) {
    errno_ = err;
    error_ = std::string(what) + " \"" + path_ + "\": " + std::strerror(err);
}

bool AtomicFile::Create(const std::string& path) {
    if (fd_ >= 0) {
        return false;
    }
    path_ = path;
    error_.clear();
    errno_ = 0;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate =
            dir + "." + base + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            Fail("Cannot create", errno);
            return false;
        }
        struct stat old {};
        if (::stat(path.c_str(), &old) == 0) {
            // The new file keeps the permissions (and, for root, the owner) of the one it
            // replaces.
            (void)::fchmod(fd, old.st_mode & 07777);
            if (::geteuid() == 0) {
                (void)::fchown(fd, old.st_uid, old.st_gid);
            }
        }
        fd_ = fd;
        tempPath_ = std::move(candidate);
        return true;
    }
    Fail("Cannot create", EEXIST);
    return false;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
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

bool AtomicFile::Commit() {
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
        Discard();
        return false;
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        Fail("Cannot replace", errno);
        Discard();
        return false;
    }
    tempPath_.clear();
    const int dirFd = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd); // makes the rename itself durable
        ::close(dirFd);
    }
    return true;
}

void AtomicFile::Discard() {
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
    AtomicFile file;
    if (!file.Create(target) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        return Fail(file.Errno(), error);
    }
    return true;
}

bool CopyFileReplacing(const std::string& source, const std::string& target, int* error) {
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(errno, error);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Fail(err, error);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReplaceFileContents(target, bytes, error);
}

} // namespace platform
