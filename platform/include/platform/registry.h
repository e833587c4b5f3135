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

// Values of other types found in a hive (hex(0), hex(b), ...) are kept as they are and
// returned with their type number and raw bytes in RegValue::data.
enum class RegType : std::uint32_t { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct RegValue {
    RegType type = RegType::Sz;
    std::string text;               // Sz, ExpandSz (UTF-8); MultiSz entries joined by '\0'
    std::uint32_t dword = 0;        // Dword
    std::vector<std::uint8_t> data; // Binary (and the raw bytes of other types)

    static RegValue String(std::string s) { return {RegType::Sz, std::move(s), 0, {}}; }
    static RegValue Number(std::uint32_t v) { return {RegType::Dword, {}, v, {}}; }
    static RegValue Bytes(std::vector<std::uint8_t> b) {
        return {RegType::Binary, {}, 0, std::move(b)};
    }
    static RegValue ExpandString(std::string s) { return {RegType::ExpandSz, std::move(s), 0, {}}; }
    // Entries joined by '\0'.
    static RegValue MultiString(std::string joined) {
        return {RegType::MultiSz, std::move(joined), 0, {}};
    }
};

// Paths: key paths relative to the hive root, with backslashes ("SOFTWARE\\Velmora
// Group\\PanTegra").
// "" names the root. Key and value names compare case-insensitively (ASCII letters) and keep
// the case they were first stored with. The default value of a key has the name "".
// Every call reads the hive file afresh, so other processes' writes are seen.
//
// File format: "Windows Registry Editor Version 5.00", [HKEY_LOCAL_MACHINE\...] or
// [HKEY_CURRENT_USER\...] key lines, "Name"="text" (escapes \\ and \"), @= for the default
// value, dword:0000000a, hex: (binary), hex(2): (expandable string) and hex(7): (multi-string)
// as UTF-16LE bytes, continuation lines ending in a backslash, [-key] and "Name"=- deletions,
// ; comments. Files are read as UTF-8 or, with a byte order mark, as UTF-16 (what regedit
// exports); they are written as UTF-8 with CR LF line ends. A missing file is an empty hive.
//
// A malformed line is skipped, reported once on stderr (by line number), and kept as it is
// when the hive is rewritten. Every write takes an exclusive lock on "<hive file>.lock",
// reads the file afresh, changes it and replaces it atomically (temporary file, fsync,
// rename); a hive that exists but cannot be read is never written over.
class Registry {
public:
    // The hive file: $PANTEGRA_HKLM / $PANTEGRA_HKCU when set, else
    // <prefix>/etc/pantegra/HKLM.reg, where <prefix> is the folder above the running
    // program's folder (build/bin/pantegra -> build/etc/...), except that a program in
    // /usr/bin uses /etc/pantegra/HKLM.reg; and $XDG_CONFIG_HOME/pantegra/HKCU.reg
    // (default ~/.config/pantegra/HKCU.reg).
    static std::string HivePath(Hive hive);

    static bool KeyExists(Hive hive, const std::string& key);
    // Creates the key and its parents; true when it exists afterwards.
    static bool CreateKey(Hive hive, const std::string& key);
    static bool DeleteKey(Hive hive, const std::string& key); // with its subkeys; false when absent

    static std::optional<RegValue> QueryValue(Hive hive, const std::string& key,
                                              const std::string& name);
    // QueryString answers Sz and ExpandSz values (unexpanded); each typed query gives nullopt
    // for a value of another type, QueryDword also for one whose data is not four bytes.
    static std::optional<std::string> QueryString(Hive hive, const std::string& key,
                                                  const std::string& name);
    static std::optional<std::uint32_t> QueryDword(Hive hive, const std::string& key,
                                                   const std::string& name);
    static std::optional<std::vector<std::uint8_t>> QueryBinary(Hive hive, const std::string& key,
                                                                const std::string& name);

    // Creates the key when missing. False when the hive cannot be written, a name holds a
    // line break or NUL, or text that must be stored as UTF-16 is not valid UTF-8.
    static bool SetValue(Hive hive, const std::string& key, const std::string& name,
                         const RegValue& value);
    static bool SetString(Hive hive, const std::string& key, const std::string& name,
                          const std::string& v);
    static bool SetDword(Hive hive, const std::string& key, const std::string& name,
                         std::uint32_t v);
    static bool SetBinary(Hive hive, const std::string& key, const std::string& name,
                          const std::vector<std::uint8_t>& v);
    static bool DeleteValue(Hive hive, const std::string& key,
                            const std::string& name); // false when absent

    // Names as stored (original case), in file order.
    static std::vector<std::string> EnumSubkeys(Hive hive, const std::string& key);
    static std::vector<std::string> EnumValues(Hive hive, const std::string& key);
};

} // namespace platform
