// What a writer killed in the middle of its write leaves behind (kill -9, a crash, power
// taken away from the process), made at a known point.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Runs `write` in a forked child that is killed with SIGKILL as soon as it writes more than
// `bytes` bytes to any file. True when the child died so; false when `write` finished (or the
// child died otherwise).
bool KilledWhileWriting(const std::function<void()>& write, unsigned long bytes = 1);

// The writer's temporary files (".pantegra-", eight hex digits, "." and the target's name)
// beside `target`, by name.
std::vector<std::string> TemporariesBeside(const std::string& target);

// Every temporary file in `folder`, whatever target it was for, by name.
std::vector<std::string> TemporariesIn(const std::string& folder);

} // namespace testsupport
