// A temporary HKLM hive for one test, in the registry export format the platform reads;
// $PANTEGRA_HKLM points at it while the object lives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

// Sets an environment variable for the life of the object and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A fresh directory under $TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline constexpr const char* kRegistered = "SOFTWARE\\Velmora Group\\PanTegra\\Registered";

class TestHive {
public:
    TestHive();

    // A key with no values (its parents need not be listed).
    void AddKey(const std::string& key);
    // One value line in export format under `key`, for example "\"Name\"=\"Serial\"".
    void AddValue(const std::string& key, const std::string& line);
    // A complete registration under the Registered key.
    void AddPlugin(const std::string& subkey, const std::string& name, const std::string& path,
                   std::uint32_t connection);
    // Writes the hive file (again) with everything added so far.
    void Write() const;

    const std::string& Path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
    ScopedEnv env_;
    std::vector<std::pair<std::string, std::vector<std::string>>> keys_;
};

} // namespace hosttest
