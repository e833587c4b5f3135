// Steering the fixture plug-ins (host/tests/fixtures) and reading what they were asked.
#pragma once

#include <string>
#include <vector>

namespace hosttest {

struct Fixture {
    const char* id;   // the fixture's settings prefix, FIXTURE_<id>_...
    const char* path; // its library
    const char* name; // the device name the tests register it under
};

inline constexpr Fixture kSerial{"SER", FIXTURE_SER_PATH, "Serial Device"};
inline constexpr Fixture kSerial2{"SER2", FIXTURE_SER2_PATH, "Another Serial Device"};
inline constexpr Fixture kFile{"FILE", FIXTURE_FILE_PATH, "File Device"};
inline constexpr Fixture kNoUpdate{"NOUPD", FIXTURE_NOUPD_PATH, "No Update Device"};
inline constexpr Fixture kMissingDep{"DEP", FIXTURE_DEP_PATH, "Missing Dependency Device"};

// Sets FIXTURE_<id>_<setting> for the rest of the test process.
void SetFixture(const Fixture& f, const char* setting, const std::string& value);
// Clears every setting and record of every fixture that is loaded.
void ResetFixtures();
// The calls the fixture recorded, in order ("ping 2", "start 0 1", "closed 1", ...).
std::vector<std::string> FixtureCalls(const Fixture& f);

} // namespace hosttest
