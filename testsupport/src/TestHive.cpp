/*
 * Collects registry keys, in the order first added, each with value lines already in .reg syntax,
 * and Write renders them as one text file under HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER. The file
 * lies in dir_ and is named after the root. env_ pairs a root-specific variable name with that
 * path. Nothing reaches the file before Write is called.
 */
#include "testsupport/TestHive.h"

#include "testsupport/Files.h"

#include <cstdio>

namespace testsupport {

TestHive::TestHive(Root root)
    : root_(root),
      path_(dir_.File(root == Root::LocalMachine ? "HKLM.reg" : "HKCU.reg")),
      env_(root == Root::LocalMachine ? "PANTEGRA_HKLM" : "PANTEGRA_HKCU", path_) {}

void TestHive::AddKey(const std::string& key) {
    // A key already present is ignored, so each key appears once and keeps its first position.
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
    // Eight zero-padded hex digits: a connection of 10 gives "dword:0000000a".
    std::snprintf(dword, sizeof dword, "dword:%08x", connection);
    AddValue(key, "\"Name\"=\"" + name + "\"");
    AddValue(key, "\"Pathname\"=\"" + path + "\"");
    AddValue(key, std::string("\"Connection\"=") + dword);
}

void TestHive::Write() const {
    const char* rootName =
        root_ == Root::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    // Every line ends in CRLF, and a blank line follows the header and each key's block.
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (const auto& [key, lines] : keys_) {
        text += std::string("[") + rootName + "\\" + key + "]\r\n";
        for (const auto& line : lines) {
            text += line + "\r\n";
        }
        text += "\r\n";
    }
    WriteWholeFile(path_, text);
}

} // namespace testsupport
