// Runs an independent peer program (node, python3, openssl, srec_cat) that a test checks our
// bytes against. No shell is involved: every argument reaches the program as it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devsim {

// Runs argv[0] (searched in PATH unless it holds a slash) and returns what it wrote to its
// standard output; nothing when it could not run or did not exit with status 0.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv);

} // namespace devsim
