// Loading shared libraries by path and binding their exports by name.
#pragma once

#include <string>

namespace platform {

class DynLibrary {
public:
    DynLibrary() = default;
    ~DynLibrary(); // does not unload: the host never unloads a plug-in (call Unload to do so)
    DynLibrary(const DynLibrary&) = delete;
    DynLibrary& operator=(const DynLibrary&) = delete;
    DynLibrary(DynLibrary&& o) noexcept;
    DynLibrary& operator=(DynLibrary&& o) noexcept;

    // dlopen(RTLD_NOW | RTLD_LOCAL). On failure LastError() holds dlerror()'s text, or
    // "<path>: cannot be loaded: <why>" for a path that names no regular file or a file that
    // does not hold every segment it declares (platform/loadable_image.h), which is refused
    // before the system maps it. A name without a '/' is left to the system's search.
    bool Load(const std::string& path);
    void* Symbol(const std::string& name) const; // nullptr when absent (LastError set)
    template <typename F> F Function(const std::string& name) const {
        return reinterpret_cast<F>(Symbol(name));
    }
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string& LastError() const { return lastError_; }
    void* Handle() const { return handle_; }

private:
    void* handle_ = nullptr;
    mutable std::string lastError_;
};

// Full path of the module (program or shared library) that contains `address`.
std::string ModulePathOf(const void* address);
// Full path of the running program.
std::string ProgramPath();

} // namespace platform
