// The platform tests use the shared test helpers under their old names.
#pragma once

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform_test {
using testsupport::ScopedEnv;
using testsupport::TempDir;
inline std::string ReadFile(const std::string& path) { return testsupport::ReadWholeFile(path); }
inline void WriteFile(const std::string& path, const std::string& bytes) {
    testsupport::WriteWholeFile(path, bytes);
}
} // namespace platform_test
