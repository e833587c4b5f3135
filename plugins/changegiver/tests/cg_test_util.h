// Helpers shared by the change-giver tests: the independent Python scripts beside the tests
// and the folder of hand-written fixtures.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "harness/run_program.h"

namespace cgtest {

inline std::string SourceDir() {
    const char* dir = std::getenv("PANTEGRA_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/plugins/changegiver";
}

inline std::string Script(const std::string& name) {
    return SourceDir() + "/tests/scripts/" + name;
}

inline std::string Fixture(const std::string& name) {
    return SourceDir() + "/tests/data/" + name;
}

// The system's Python, where Debian's python3-crcmod is installed (a python3 earlier in PATH
// may be another installation without it).
inline constexpr const char* kPython = "/usr/bin/python3";

// Runs a script with python3; its standard output, or nothing when it failed.
inline std::optional<std::string> RunPython(const std::string& script,
                                            const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kPython, Script(script)};
    argv.insert(argv.end(), args.begin(), args.end());
    return devsim::RunProgram(argv);
}

inline bool HaveCrcmod() {
    return devsim::RunProgram({kPython, "-c", "import crcmod.predefined"}).has_value();
}

} // namespace cgtest
