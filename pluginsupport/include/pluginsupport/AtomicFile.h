// A file that appears whole or not at all: the bytes go to a temporary file beside the
// target, which replaces the target only when Commit succeeds.
#pragma once

#include <cstddef>
#include <string>

class CAtomicFile {
public:
    CAtomicFile() = default;
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;
    ~CAtomicFile(); // an uncommitted file is discarded

    // Creates the temporary file for `path`; false (with ErrorText) when it cannot be
    // created or a file is already open.
    bool Create(const std::string& path);
    // Appends all bytes; false on any write error.
    bool Write(const void* data, std::size_t size);
    // Flushes the temporary file to disk and renames it over the target; false on failure,
    // in which case the target is left as it was and the temporary file is removed.
    bool Commit();
    // Removes the temporary file; the target is left as it was.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& ErrorText() const { return error_; }

private:
    void Fail(const char* what, int err);

    int fd_ = -1;
    std::string path_;
    std::string tempPath_;
    std::string error_;
};
