// Which files of a folder were opened while a test ran (inotify): a listing that must not read
// the files it shows opens none.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class OpenWatch {
public:
    // Watches the entries of `folder` (not the folder's own listing, nor its subfolders).
    explicit OpenWatch(const std::string& folder);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Watching() const { return fd_ >= 0; }
    // The names of the entries opened since the watch began (or since the last call), in order.
    std::vector<std::string> Opened();

private:
    int fd_ = -1;
};

} // namespace testsupport
