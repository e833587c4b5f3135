#include "platform/dynload.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/loadable_image.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

std::string LastDlError(const std::string& fallback) {
    const char* e = ::dlerror();
    return e != nullptr ? std::string(e) : fallback;
}

// Why the file at `path` cannot be loaded whole; empty when it can. Looked at through a
// descriptor opened without waiting (a FIFO without a writer cannot hold the caller) that names
// a regular file. The system's loader then opens the path again: a file cut short or swapped in
// that moment is not seen here. Loading the checked descriptor itself (/proc/self/fd/N) would
// close that gap but give the library that name, and a plug-in finds the libraries and files
// beside it from the name it was loaded by.
std::string WholeLibraryProblem(const std::string& path) {
    CRegularFile file;
    if (!file.Open(path, O_RDONLY, LinkRule::Follow)) {
        return file.Refusal() == FileRefusal::NotRegularFile ? "not a regular file"
                                                             : std::strerror(file.ErrorNumber());
    }
    struct stat st {};
    if (::fstat(file.Fd(), &st) != 0) {
        return std::strerror(errno);
    }
    return LoadableImageProblem(
        static_cast<std::uint64_t>(st.st_size),
        [&file](std::uint64_t offset, std::size_t count, std::uint8_t* out) {
            return file.ReadAt(offset, count, out);
        });
}

} // namespace

DynLibrary::~DynLibrary() = default;

DynLibrary::DynLibrary(DynLibrary&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)), lastError_(std::move(o.lastError_)) {}

DynLibrary& DynLibrary::operator=(DynLibrary&& o) noexcept {
    if (this != &o) {
        handle_ = std::exchange(o.handle_, nullptr);
        lastError_ = std::move(o.lastError_);
    }
    return *this;
}

bool DynLibrary::Load(const std::string& path) {
    if (path.empty()) {
        // dlopen(NULL) would hand out the program itself.
        lastError_ = "no library path given";
        return false;
    }
    // A name without a folder is searched for by the system's loader among the system's
    // libraries; a path is the program's own file, checked before it is mapped.
    if (path.find('/') != std::string::npos) {
        if (const std::string problem = WholeLibraryProblem(path); !problem.empty()) {
            lastError_ = path + ": cannot be loaded: " + problem;
            return false;
        }
    }
    ::dlerror();
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        lastError_ = LastDlError(path + ": cannot load library");
        return false;
    }
    handle_ = h; // a library loaded before stays loaded, as the destructor would leave it
    lastError_.clear();
    return true;
}

void* DynLibrary::Symbol(const std::string& name) const {
    if (handle_ == nullptr) {
        lastError_ = "no library loaded";
        return nullptr;
    }
    ::dlerror();
    void* p = ::dlsym(handle_, name.c_str());
    if (p == nullptr) {
        lastError_ = LastDlError(name + ": symbol has no address");
        return nullptr;
    }
    lastError_.clear();
    return p;
}

void DynLibrary::Unload() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
        handle_ = nullptr;
    }
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
        return {};
    }
    // The program itself has an empty name in the link map.
    if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
        return ProgramPath();
    }
    char resolved[PATH_MAX];
    if (::realpath(map->l_name, resolved) != nullptr) {
        return resolved;
    }
    return map->l_name;
}

std::string ProgramPath() {
    std::vector<char> buf(256);
    while (true) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) {
            return {};
        }
        if (static_cast<std::size_t>(n) < buf.size()) {
            return std::string(buf.data(), static_cast<std::size_t>(n));
        }
        buf.resize(buf.size() * 2);
    }
}

} // namespace platform
