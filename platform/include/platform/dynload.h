// Loading shared libraries by path and binding their exports by name.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Why a library was not loaded, as the user is told it.
enum class LoadFailure : std::uint8_t {
    None,
    NotRegularFile, // a FIFO, a folder or a device in place of the library or of one it needs
    CannotOpen,     // the file cannot be opened: the system's text says why
    Incomplete,     // the file ends before what its headers declare: it was cut short
    NotLoadable,    // no shared library of this build, or its headers are damaged
    SystemLoader,   // the system's loader refused it: the system's text says why
};

class DynLibrary {
public:
    DynLibrary() = default;
    ~DynLibrary(); // does not unload: the host never unloads a plug-in (call Unload to do so)
    DynLibrary(const DynLibrary&) = delete;
    DynLibrary& operator=(const DynLibrary&) = delete;
    DynLibrary(DynLibrary&& o) noexcept;
    DynLibrary& operator=(DynLibrary&& o) noexcept;

    // dlopen(RTLD_NOW | RTLD_LOCAL). On failure LastError() holds dlerror()'s text, or
    // "<path>: cannot be loaded: [<file>: ]<why>" for a path that names no regular file or a
    // file that does not hold every segment it declares (platform/loadable_image.h), which is
    // refused before the system maps it. The libraries it needs that the loader would take from
    // its own folder (found through its search path's "$ORIGIN") are checked the same way, with
    // theirs, and refuse it as <file>. A name without a '/' is left to the system's search.
    bool Load(const std::string& path);
    // After a failed Load: why, the file at fault (the library or one it needs), and the
    // system's own text where the failure has one (CannotOpen, SystemLoader).
    LoadFailure Failure() const { return failure_; }
    const std::string& FailedFile() const { return failedFile_; }
    const std::string& SystemText() const { return systemText_; }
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
    LoadFailure failure_ = LoadFailure::None;
    std::string failedFile_;
    std::string systemText_;
};

// Full path of the module (program or shared library) that contains `address`.
std::string ModulePathOf(const void* address);
// Full path of the running program.
std::string ProgramPath();

} // namespace platform
