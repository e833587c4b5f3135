// Sets or clears an environment variable for the life of the object, then restores it.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
public:
    // A value of std::nullopt clears the variable.
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace testsupport
