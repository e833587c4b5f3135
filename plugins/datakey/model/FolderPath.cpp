/*
 * Validates absolute folder paths part by part and, in create mode, makes each missing folder from
 * the root down, using stat and mkdir.
 */
#include "model/FolderPath.h"

#include <cerrno>
#include <string_view>

#include <sys/stat.h>

namespace tallivon {

bool IsValidPathPart(const std::string& part) {
    if (part.empty()) {
        return false;
    }
    constexpr std::string_view kEdges = " \t.";
    if (kEdges.find(part.front()) != std::string_view::npos ||
        kEdges.find(part.back()) != std::string_view::npos) {
        return false;
    }
    return part.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CheckFolderPath(const std::string& path, FolderMode mode) {
    if (path.empty() || path.size() > kMaxFolderPath || path.front() != '/') {
        return 1;
    }
    if (path.size() == 1) {
        // The root alone cannot be created: check mode accepts it without looking, and create mode
        // only requires that it exists.
        return mode == FolderMode::Check || FolderExists(path) ? 0 : 2;
    }
    std::size_t start = 1;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string part =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsValidPathPart(part)) {
            return 1; // also the empty part after a trailing "/"
        }
        if (mode == FolderMode::Create) {
            const std::string upTo = path.substr(0, end);
            // EEXIST is tolerated, so a folder made by someone else in between is no error. The
            // second FolderExists check still returns 2 when a file of that name is in the way.
            if (!FolderExists(upTo) && ::mkdir(upTo.c_str(), 0777) != 0 && errno != EEXIST) {
                return 2;
            }
            if (!FolderExists(upTo)) {
                return 2;
            }
        }
        if (end == std::string::npos) {
            return 0;
        }
        start = end + 1;
    }
}

} // namespace tallivon
