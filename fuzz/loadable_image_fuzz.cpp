// A library file's headers, and the names its dynamic section gives the loader, are read before
// it is loaded: any bytes, at any length, must be judged loadable or not, and give names or a
// refusal, without reading outside the file, and every name within the limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dynamic_section.h"
#include "platform/loadable_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::ImageReader read = [&](std::uint64_t offset, std::size_t count,
                                           std::uint8_t* out) {
        if (offset > size || count > size - offset) {
            return false;
        }
        std::memcpy(out, data + offset, count);
        return true;
    };
    const platform::ImageVerdict verdict = platform::CheckLoadableImage(size, read);
    // Nothing shorter than a file header is ever accepted, and a refusal always says why.
    if ((verdict.fault == platform::ImageFault::None) != verdict.problem.empty() ||
        (verdict.problem.empty() && size < 64)) {
        std::abort();
    }

    std::string problem;
    const auto names = platform::ReadDynamicNames(size, read, problem);
    if (!names) {
        if (problem.empty()) {
            std::abort();
        }
        return 0;
    }
    if (names->needed.size() > 4096 || (!names->hasRunPath && !names->runPath.empty())) {
        std::abort();
    }
    for (const auto* list : {&names->needed, &names->runPath, &names->rPath}) {
        for (const std::string& name : *list) {
            if (name.size() >= 4096 || name.find('\0') != std::string::npos) {
                std::abort();
            }
        }
    }
    return 0;
}
