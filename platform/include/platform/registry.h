// The registry: two hives (HKLM, HKCU) kept as text files in the registry export format.
// Key names are case-insensitive; every write rewrites its hive atomically under a file lock
// and keeps every key and value it did not touch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Hive { LocalMachine, CurrentUser };

enum class RegType : std::uint32_t { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct RegValue {
    RegType type = RegType::Sz;
    std::string text;               // Sz, ExpandSz (UTF-8); MultiSz entries joined by '\0'
    std::uint32_t dword = 0;        // Dword
    std::vector<std::uint8_t> data; // Binary

    static RegValue String(std::string s) { return {RegType::Sz, std::move(s), 0, {}}; }
    static RegValue Number(std::uint32_t v) { return {RegType::Dword, {}, v, {}}; }
    static RegValue Bytes(std::vector<std::uint8_t> b) { return {RegType::Binary, {}, 0, std::move(b)}; }
};

// Paths: key paths relative to the hive root, with backslashes ("SOFTWARE\\Velmora Group\\PanTegra").
// Every call reads the hive file afresh, so other processes' writes are seen.
class Registry {
public:
    // The hive file: $PANTEGRA_HKLM / $PANTEGRA_HKCU, else <prefix>/etc/pantegra/HKLM.reg and
    // $XDG_CONFIG_HOME/pantegra/HKCU.reg.
    static std::string HivePath(Hive hive);

    static bool KeyExists(Hive hive, const std::string& key);
    // Creates the key and its parents; true when it exists afterwards.
    static bool CreateKey(Hive hive, const std::string& key);
    static bool DeleteKey(Hive hive, const std::string& key); // with its subkeys

    static std::optional<RegValue> QueryValue(Hive hive, const std::string& key, const std::string& name);
    static std::optional<std::string> QueryString(Hive hive, const std::string& key, const std::string& name);
    static std::optional<std::uint32_t> QueryDword(Hive hive, const std::string& key, const std::string& name);
    static std::optional<std::vector<std::uint8_t>> QueryBinary(Hive hive, const std::string& key, const std::string& name);

    // Creates the key when missing.
    static bool SetValue(Hive hive, const std::string& key, const std::string& name, const RegValue& value);
    static bool SetString(Hive hive, const std::string& key, const std::string& name, const std::string& v);
    static bool SetDword(Hive hive, const std::string& key, const std::string& name, std::uint32_t v);
    static bool SetBinary(Hive hive, const std::string& key, const std::string& name, const std::vector<std::uint8_t>& v);
    static bool DeleteValue(Hive hive, const std::string& key, const std::string& name);

    // Names as stored (original case), in file order.
    static std::vector<std::string> EnumSubkeys(Hive hive, const std::string& key);
    static std::vector<std::string> EnumValues(Hive hive, const std::string& key);
};

} // namespace platform
