// A file of the fuzz program's own that each input is written to, for readers that take a
// path rather than bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzing {

// The path of a scratch file made once per program, holding the input just written.
inline const std::string& WriteScratchFile(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        char pattern[] = "/tmp/pantegra_fuzz.XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        return std::string(pattern);
    }();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) {
        std::abort();
    }
    return path;
}

} // namespace fuzzing
