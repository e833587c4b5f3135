/*
 * Implements the scoped environment variable, the self-deleting temporary folder and the registry
 * hive file that the tests point the program at. TestHive gathers keys and value lines in memory
 * through AddKey, AddValue and AddPlugin. Nothing reaches disk until Write, which rewrites the
 * whole file.
 */
#include "test_hive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace hosttest {

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    // The earlier value is kept so the destructor can restore it; a variable that was unset is
    // unset again.
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
    }
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pantegra-host-XXXXXX";
    // mkdtemp replaces the XXXXXX in the pattern's buffer in place, so pattern then holds the
    // created folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// path_ is built from dir_ and env_ from path_, so the members must be constructed in that order.
TestHive::TestHive() : path_(dir_.Path() + "/HKLM.reg"), env_("PANTEGRA_HKLM", path_) {}

void TestHive::AddKey(const std::string& key) {
    // Keys keep the order in which they were first added; adding one again changes nothing.
    for (const auto& k : keys_) {
        if (k.first == key) {
            return;
        }
    }
    keys_.emplace_back(key, std::vector<std::string>{});
}

void TestHive::AddValue(const std::string& key, const std::string& line) {
    AddKey(key);
    for (auto& k : keys_) {
        if (k.first == key) {
            k.second.push_back(line);
        }
    }
}

void TestHive::AddPlugin(const std::string& subkey, const std::string& name,
                         const std::string& path, std::uint32_t connection) {
    const std::string key = std::string(kRegistered) + "\\" + subkey;
    char dword[32];
    // Connection 3 becomes "dword:00000003": eight zero-padded lowercase hex digits.
    std::snprintf(dword, sizeof dword, "dword:%08x", connection);
    AddValue(key, "\"Name\"=\"" + name + "\"");
    AddValue(key, "\"Pathname\"=\"" + path + "\"");
    AddValue(key, std::string("\"Connection\"=") + dword);
}

void TestHive::Write() const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << "Windows Registry Editor Version 5.00\r\n\r\n";
    for (const auto& [key, lines] : keys_) {
        out << "[HKEY_LOCAL_MACHINE\\" << key << "]\r\n";
        for (const auto& line : lines) {
            out << line << "\r\n";
        }
        out << "\r\n";
    }
    if (!out) {
        throw std::runtime_error("cannot write the test hive");
    }
}

} // namespace hosttest
