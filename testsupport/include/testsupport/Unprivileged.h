// A probe run as a user whom file permissions bind: tests of refusals that must hold when the
// tests themselves run as root, where a folder's permissions refuse nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// The user a root test becomes ("nobody"): what it must reach needs permissions for others.
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs `probe` and returns what it returns: in this process when it does not run as root,
// else in a forked child that gave up root for kUnprivilegedId (user and group) first.
// Nothing when root could not give up its rights here (no fork, or no setuid allowed); a
// probe that did not finish in the child returns a text that says so.
std::optional<std::string> AsUnprivileged(const std::function<std::string()>& probe);

} // namespace testsupport
