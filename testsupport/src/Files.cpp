/*
 * Reads and writes whole files in binary mode, so bytes pass through unchanged. A read that fails
 * yields an empty string, while a write that fails throws.
 */
#include "testsupport/Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failure to flush the buffered bytes also throws.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace testsupport
