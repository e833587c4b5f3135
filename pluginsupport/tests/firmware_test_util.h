// Helpers of the firmware tests: files as bytes, hexadecimal text, and outside programs
// (openssl, python3, srec_cat) run with an argument vector, never through a shell.
#pragma once

#include "harness/run_program.h"
#include "temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fwtest {

// The bytes of a file, and a file of bytes (over the whole-file helpers of temp_dir.h).
inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

inline std::string Hex(const std::uint8_t* data, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

template <typename C> std::string Hex(const C& c) {
    return Hex(c.data(), c.size());
}

} // namespace fwtest
