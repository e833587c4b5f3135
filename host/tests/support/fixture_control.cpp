/*
 * Drives the fixture plug-ins from the test process. Settings travel as FIXTURE_<id>_<setting>
 * environment variables, while resets and call records go through functions that each fixture
 * library exports. ResetFixtures clears all four settings of all five fixtures, then calls each
 * library's Fixture_Reset.
 */
#include "fixture_control.h"

#include <cstdlib>

#include "platform/dynload.h"

namespace hosttest {
namespace {

constexpr const Fixture* kAll[] = {&kSerial, &kSerial2, &kFile, &kNoUpdate, &kMissingDep};
constexpr const char* kSettings[] = {"PING", "OPEN", "START", "UPDATE"};

// For kSerial and "PING" this gives FIXTURE_SER_PING.
std::string Variable(const Fixture& f, const char* setting) {
    return std::string("FIXTURE_") + f.id + "_" + setting;
}

} // namespace

void SetFixture(const Fixture& f, const char* setting, const std::string& value) {
    ::setenv(Variable(f, setting).c_str(), value.c_str(), 1);
}

void ResetFixtures() {
    for (const Fixture* f : kAll) {
        for (const char* s : kSettings) {
            ::unsetenv(Variable(*f, s).c_str());
        }
        platform::DynLibrary lib;
        if (lib.Load(f->path)) {
            // A library that fails to load, or that lacks Fixture_Reset, is skipped without an
            // error.
            if (auto reset = lib.Function<void (*)()>("Fixture_Reset")) {
                reset();
            }
        }
    }
}

std::vector<std::string> FixtureCalls(const Fixture& f) {
    platform::DynLibrary lib;
    if (!lib.Load(f.path)) {
        return {};
    }
    const auto journal = lib.Function<const char* (*)()>("Fixture_Log");
    std::vector<std::string> calls;
    if (journal == nullptr) {
        return calls;
    }
    const std::string text = journal();
    // Splits the journal at each ';'. "ping 2;start 0 1;" gives {"ping 2", "start 0 1"}, with no
    // empty entry after the trailing ';', and an empty journal gives no calls.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(';', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        calls.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return calls;
}

} // namespace hosttest
