// A library file's headers are read before it is loaded: any bytes, at any length, must be
// judged loadable or not without reading outside the file.
#include "platform/loadable_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::ImageReader read = [&](std::uint64_t offset, std::size_t count,
                                           std::uint8_t* out) {
        if (offset > size || count > size - offset) {
            return false;
        }
        std::memcpy(out, data + offset, count);
        return true;
    };
    const std::string problem = platform::LoadableImageProblem(size, read);
    // Nothing shorter than a file header is ever accepted.
    if (problem.empty() && size < 64) {
        std::abort();
    }
    return 0;
}
