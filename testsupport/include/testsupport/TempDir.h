// A fresh folder under $TMPDIR for one test, removed with everything in it at the end.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // The path of `name` inside the folder (the file need not exist).
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Names of the folder's entries, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};

} // namespace testsupport
