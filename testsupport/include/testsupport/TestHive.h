// A temporary hive for one test, in the registry export format the platform reads; the
// hive's environment variable ($PANTEGRA_HKLM or $PANTEGRA_HKCU) points at it while the
// object lives.
#pragma once

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline constexpr const char* kRegistered = "SOFTWARE\\Velmora Group\\PanTegra\\Registered";

class TestHive {
public:
    enum class Root { LocalMachine, CurrentUser };
    explicit TestHive(Root root = Root::LocalMachine);

    // A key with no values (its parents need not be listed).
    void AddKey(const std::string& key);
    // One value line in export format under `key`, for example "\"Name\"=\"Serial\"".
    void AddValue(const std::string& key, const std::string& line);
    // A complete plug-in registration under the Registered key.
    void AddPlugin(const std::string& subkey, const std::string& name, const std::string& path,
                   std::uint32_t connection);
    // Writes the hive file (again) with everything added so far.
    void Write() const;

    const std::string& Path() const { return path_; }

private:
    Root root_;
    TempDir dir_;
    std::string path_;
    ScopedEnv env_;
    std::vector<std::pair<std::string, std::vector<std::string>>> keys_;
};

} // namespace testsupport
