// Whole-file reads and writes for test fixtures.
#pragma once

#include <string>

namespace testsupport {

// The file's bytes, or an empty string when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Replaces the file with `bytes`; throws std::runtime_error when that fails.
void WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace testsupport
