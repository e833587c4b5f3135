// What a shared library's dynamic section tells the system's loader about the other libraries it
// needs: their names (DT_NEEDED) and the folders it searches first (DT_RUNPATH, or the older
// DT_RPATH). Read from the file before it is loaded, so that the libraries it would bring along
// can be checked as well; the file is outside data: every table, address and text is bounded by
// the file and by fixed limits, whatever its bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/loadable_image.h"

namespace platform {

struct DynamicNames {
    std::vector<std::string> needed;  // in the order the loader maps them
    bool hasRunPath = false;          // a DT_RUNPATH, which makes the loader ignore DT_RPATH
    std::vector<std::string> runPath; // DT_RUNPATH split at ':'
    std::vector<std::string> rPath;   // DT_RPATH split at ':'
};

// The names of the image of `fileSize` bytes read through `read`; none (an empty list) for an
// image without a dynamic segment. nullopt, with `problem` set in a few words, when the dynamic
// segment or the texts it points to lie outside the file or past the limits.
std::optional<DynamicNames> ReadDynamicNames(std::uint64_t fileSize, const ImageReader& read,
                                             std::string& problem);

} // namespace platform
