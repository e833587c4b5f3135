// One hive file as a document: its keys in file order with their values in the exact form
// they are stored in, so that rewriting the file keeps every value it did not touch bit for
// bit, whatever its type. Lines that cannot be understood are kept verbatim. No file I/O.
#pragma once

#include "platform/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// A value's data as written in the file.
struct StoredData {
    enum class Form { String, Dword, Hex };
    Form form = Form::String;
    std::string text;                // String: unescaped bytes
    std::uint32_t dword = 0;         // Dword
    std::uint32_t hexType = 3;       // Hex: value type number ("hex:" = 3, "hex(2):" = 2, ...)
    std::vector<std::uint8_t> bytes; // Hex

    bool operator==(const StoredData&) const = default;
    RegValue ToValue() const;
    // nullopt when a text value cannot be stored (not valid UTF-8 where UTF-16 is needed).
    static std::optional<StoredData> FromValue(const RegValue& value);
};

struct StoredValue {
    std::string name; // "" = the default value ("@")
    StoredData data;
};

struct HiveSection {
    bool valid = true;               // false: a key line we could not read
    std::string path;                // below the hive root, original case; "" = the root
    std::vector<StoredValue> values; // in file order
    // Malformed lines kept as they were; a value with its continuation lines is one entry.
    std::vector<std::string> verbatim;
};

struct HiveDocument {
    std::vector<std::string> preamble; // malformed lines before the first key line
    std::vector<HiveSection> sections;

    // Index of the (valid) section of `path`, compared case-insensitively.
    std::optional<std::size_t> Find(std::string_view path) const;
    // True when the key has a section or a descendant (parents exist implicitly).
    bool Exists(std::string_view path) const;
    // The section of `path`, added after its parent's subtree when missing. A new key takes
    // the case of the parent keys already in the hive.
    HiveSection& Ensure(const std::string& path);
    // Removes the key with its subkeys; false when there was none.
    bool Remove(std::string_view path);
    // Direct subkey names of `path` (original case, first occurrence, file order).
    std::vector<std::string> Subkeys(std::string_view path) const;

private:
    std::string CasedLikeExistingKeys(const std::string& path) const;
};

StoredValue* FindValue(HiveSection& section, std::string_view name);
const StoredValue* FindValue(const HiveSection& section, std::string_view name);

struct ParsedHive {
    HiveDocument document;
    std::vector<std::size_t> badLines; // 1-based numbers of skipped lines
};

// `rootName` is "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER"; `text` is UTF-8.
ParsedHive ParseHive(std::string_view text, std::string_view rootName);
// The file text: header, keys, values, CR LF line ends.
std::string SerializeHive(const HiveDocument& document, std::string_view rootName);

// A key path below the root with single backslashes and no empty component; "" for the
// root. nullopt when the path cannot name a key (empty component, line break, NUL).
std::optional<std::string> NormalizeKeyPath(std::string_view key);

} // namespace platform::detail
