#include "platform/dynload.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::string LastDlError(const std::string& fallback) {
    const char* e = ::dlerror();
    return e != nullptr ? std::string(e) : fallback;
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
