#include "platform/dynload.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/dynamic_section.h"
#include "platform/loadable_image.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

std::string LastDlError(const std::string& fallback) {
    const char* e = ::dlerror();
    return e != nullptr ? std::string(e) : fallback;
}

// A library file that cannot be loaded whole: which one, and why.
struct Refusal {
    std::string file;
    LoadFailure failure = LoadFailure::None;
    std::string problem;    // in a few words
    std::string systemText; // the system's own text, with LoadFailure::CannotOpen
};

// Opens `path` without waiting (a FIFO without a writer cannot hold the caller), only when it
// names a regular file, checks its headers against the file's size, and reads the names of what
// it needs. The system's loader then opens the path again: a file cut short or swapped in that
// moment is not seen here. Loading the checked descriptor itself (/proc/self/fd/N) would close
// that gap but give the library that name, and a plug-in finds the libraries and files beside
// it from the name it was loaded by.
std::optional<Refusal> CheckWholeFile(const std::string& path, DynamicNames& names) {
    CRegularFile file;
    if (!file.Open(path, O_RDONLY, LinkRule::Follow)) {
        if (file.Refusal() == FileRefusal::NotRegularFile) {
            return Refusal{path, LoadFailure::NotRegularFile, "not a regular file", {}};
        }
        const std::string text = std::strerror(file.ErrorNumber());
        return Refusal{path, LoadFailure::CannotOpen, text, text};
    }
    struct stat st {};
    if (::fstat(file.Fd(), &st) != 0) {
        const std::string text = std::strerror(errno);
        return Refusal{path, LoadFailure::CannotOpen, text, text};
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const ImageReader read = [&file](std::uint64_t offset, std::size_t count, std::uint8_t* out) {
        return file.ReadAt(offset, count, out);
    };
    ImageVerdict verdict = CheckLoadableImage(fileSize, read);
    if (verdict.fault != ImageFault::None) {
        return Refusal{path,
                       verdict.fault == ImageFault::Incomplete ? LoadFailure::Incomplete
                                                               : LoadFailure::NotLoadable,
                       std::move(verdict.problem),
                       {}};
    }
    std::string problem;
    auto found = ReadDynamicNames(fileSize, read, problem);
    if (!found) {
        return Refusal{path, LoadFailure::NotLoadable, problem, {}};
    }
    names = std::move(*found);
    return std::nullopt;
}

// Whether a folder of a search path is `folder`, the folder of the library that carries it:
// "$ORIGIN" (or "${ORIGIN}") is the loader's name for that folder.
bool IsOwnFolder(std::string entry, const std::string& folder) {
    while (entry.size() > 1 && entry.back() == '/') {
        entry.pop_back();
    }
    return entry == "$ORIGIN" || entry == "${ORIGIN}" || entry == folder;
}

bool NamesOwnFolder(const std::vector<std::string>& searchPath, const std::string& folder) {
    return std::any_of(searchPath.begin(), searchPath.end(),
                       [&folder](const std::string& e) { return IsOwnFolder(e, folder); });
}

// Why the library at `path`, or one of the libraries of its own folder that the system's loader
// would map with it, cannot be loaded whole; nullopt when all can. A library is looked for in the
// folder as the loader looks for it: by a name without a '/', when the search path of the library
// that needs it names the folder (its DT_RUNPATH; without one its DT_RPATH, and the DT_RPATH of
// the libraries that brought it in), and only when a file of that name is there (else the loader
// goes on to the system's libraries, which are not checked). Each file is checked once, so a
// library that needs itself, directly or round a circle, ends the walk.
std::optional<Refusal> CheckWithItsFolder(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('/'));
    struct Pending {
        std::string path;
        bool loaderRPathNamesFolder; // reached through the DT_RPATH of those that brought it in
    };
    std::vector<Pending> pending{{path, false}};
    std::set<std::string> seen{path};
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        DynamicNames names;
        if (auto refusal = CheckWholeFile(next.path, names)) {
            return refusal;
        }
        const bool ownRPath = !names.hasRunPath && NamesOwnFolder(names.rPath, folder);
        const bool searchesFolder = names.hasRunPath ? NamesOwnFolder(names.runPath, folder)
                                                     : ownRPath || next.loaderRPathNamesFolder;
        if (!searchesFolder) {
            continue;
        }
        for (const std::string& name : names.needed) {
            if (name.empty() || name.find('/') != std::string::npos) {
                continue;
            }
            const std::string candidate = folder + "/" + name;
            struct stat st {};
            if ((::stat(candidate.c_str(), &st) != 0 && errno == ENOENT) ||
                !seen.insert(candidate).second) {
                continue;
            }
            pending.push_back({candidate, ownRPath || next.loaderRPathNamesFolder});
        }
    }
    return std::nullopt;
}

} // namespace

DynLibrary::~DynLibrary() = default;

DynLibrary::DynLibrary(DynLibrary&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)), lastError_(std::move(o.lastError_)),
      failure_(o.failure_), failedFile_(std::move(o.failedFile_)),
      systemText_(std::move(o.systemText_)) {}

DynLibrary& DynLibrary::operator=(DynLibrary&& o) noexcept {
    if (this != &o) {
        handle_ = std::exchange(o.handle_, nullptr);
        lastError_ = std::move(o.lastError_);
        failure_ = o.failure_;
        failedFile_ = std::move(o.failedFile_);
        systemText_ = std::move(o.systemText_);
    }
    return *this;
}

bool DynLibrary::Load(const std::string& path) {
    failure_ = LoadFailure::None;
    failedFile_.clear();
    systemText_.clear();
    if (path.empty()) {
        // dlopen(NULL) would hand out the program itself.
        lastError_ = "no library path given";
        return false;
    }
    // A name without a folder is searched for by the system's loader among the system's
    // libraries; a path is the program's own file, checked before it is mapped.
    if (path.find('/') != std::string::npos) {
        if (const auto refusal = CheckWithItsFolder(path)) {
            failure_ = refusal->failure;
            failedFile_ = refusal->file;
            systemText_ = refusal->systemText;
            lastError_ = path + ": cannot be loaded: " +
                         (refusal->file == path ? "" : refusal->file + ": ") + refusal->problem;
            return false;
        }
    }
    ::dlerror();
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        lastError_ = LastDlError(path + ": cannot load library");
        failure_ = LoadFailure::SystemLoader;
        failedFile_ = path;
        systemText_ = lastError_;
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
