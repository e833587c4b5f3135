/*
 * Stores registry-style keys and values in one text file per hive, located through environment
 * variables or the program's location. Every read loads and parses the whole file and answers from
 * the parsed document. Every write goes through Change, which takes the current text from
 * UpdateHiveFile, applies an edit to a freshly parsed document and serialises the result only when
 * the edit reports a change. Key paths are normalised first, and a path that does not normalise
 * makes the call fail.
 */
#include "platform/registry.h"

#include "hive_document.h"
#include "hive_file.h"
#include "platform/dynload.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <pwd.h>
#include <set>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

using detail::HiveDocument;
using detail::HiveSection;
using detail::StoredData;

// The same root name is passed to parsing and to serialising, so a file is read and written under
// one root.
std::string_view RootName(Hive hive) {
    return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::string ParentDirectory(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// An XDG_CONFIG_HOME that is not absolute is ignored. With no HOME and no password-entry home
// folder either, the result is "/.config".
std::string ConfigHome() {
    const std::string xdg = Env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') {
        return xdg;
    }
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    return home + "/.config";
}

// Malformed lines are reported once per file content, not on every call that reads it.
void ReportMalformed(const std::string& path, const std::string& text,
                     const std::vector<std::size_t>& badLines) {
    if (badLines.empty()) {
        return;
    }
    static std::mutex mutex;
    // Keyed by path and a hash of the text, so a bad file is reported once per process, and again
    // only when its content changes.
    static std::set<std::pair<std::string, std::size_t>> reported;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The mutex guards only the set; the message is printed outside it.
        if (!reported.emplace(path, std::hash<std::string>{}(text)).second) {
            return;
        }
    }
    // Line numbers only: a value line may hold key material.
    std::string lines;
    for (std::size_t n : badLines) {
        lines += (lines.empty() ? "" : ", ") + std::to_string(n);
    }
    std::fprintf(stderr, "pantegra: registry file %s: skipped malformed line(s) %s\n", path.c_str(),
                 lines.c_str());
}

HiveDocument Parse(Hive hive, const std::string& path, const std::string& text) {
    detail::ParsedHive parsed = detail::ParseHive(text, RootName(hive));
    ReportMalformed(path, text, parsed.badLines);
    return std::move(parsed.document);
}

// A missing or unreadable file gives nullopt, which the read methods below treat as a hive holding
// no keys.
std::optional<HiveDocument> Load(Hive hive) {
    const std::string path = Registry::HivePath(hive);
    const std::optional<std::string> text = detail::ReadHiveText(path);
    if (!text) {
        return std::nullopt;
    }
    return Parse(hive, path, *text);
}

enum class Outcome { Failed, Unchanged, Changed };

// Applies `edit` to the hive under its lock and rewrites the file when something changed.
bool Change(Hive hive, const std::function<Outcome(HiveDocument&)>& edit) {
    const std::string path = Registry::HivePath(hive);
    return detail::UpdateHiveFile(
        path, [&](const std::string& text, bool& failed) -> std::optional<std::string> {
            HiveDocument doc = Parse(hive, path, text);
            switch (edit(doc)) {
            case Outcome::Failed:
                failed = true;
                return std::nullopt;
            case Outcome::Unchanged:
                return std::nullopt;
            case Outcome::Changed:
                break;
            }
            return detail::SerializeHive(doc, RootName(hive));
        });
}

// The section of a key, or nullptr when the key has none (or the hive cannot be read).
const HiveSection* SectionOf(const std::optional<HiveDocument>& doc, const std::string& key) {
    const auto path = detail::NormalizeKeyPath(key);
    if (!doc || !path) {
        return nullptr;
    }
    const auto index = doc->Find(*path);
    return index ? &doc->sections[*index] : nullptr;
}

bool ValidName(const std::string& name) {
    // The three-character view keeps the NUL that a plain C string would cut off, so names holding
    // CR, LF or NUL are refused.
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

} // namespace

// The environment is read on each call, so a non-empty PANTEGRA_HKCU or PANTEGRA_HKLM overrides
// the default location.
std::string Registry::HivePath(Hive hive) {
    if (hive == Hive::CurrentUser) {
        const std::string env = Env("PANTEGRA_HKCU");
        return env.empty() ? ConfigHome() + "/pantegra/HKCU.reg" : env;
    }
    const std::string env = Env("PANTEGRA_HKLM");
    if (!env.empty()) {
        return env;
    }
    // The folder above the program's folder is the installation prefix; a program in
    // /usr/bin (or /bin) keeps its machine settings in /etc, as system packages do.
    std::string prefix = ParentDirectory(ParentDirectory(ProgramPath()));
    // For example, /usr/bin/tool gives the prefix /usr, which is cleared to give
    // /etc/pantegra/HKLM.reg. A program at /opt/app/bin/tool gives /opt/app/etc/pantegra/HKLM.reg,
    // and /bin/tool gives an empty prefix.
    if (prefix == "/usr") {
        prefix.clear();
    }
    return prefix + "/etc/pantegra/HKLM.reg";
}

bool Registry::KeyExists(Hive hive, const std::string& key) {
    const auto path = detail::NormalizeKeyPath(key);
    const auto doc = Load(hive);
    // A hive file that cannot be read counts as holding no key.
    return path && doc && doc->Exists(*path);
}

bool Registry::CreateKey(Hive hive, const std::string& key) {
    const auto path = detail::NormalizeKeyPath(key);
    if (!path) {
        return false;
    }
    return Change(hive, [&](HiveDocument& doc) {
        // An existing key reports Unchanged rather than Failed, so the hive is not serialised
        // again.
        if (doc.Exists(*path)) {
            return Outcome::Unchanged;
        }
        doc.Ensure(*path);
        return Outcome::Changed;
    });
}

bool Registry::DeleteKey(Hive hive, const std::string& key) {
    const auto path = detail::NormalizeKeyPath(key);
    if (!path || path->empty()) {
        return false; // the hive root cannot be deleted
    }
    return Change(hive, [&](HiveDocument& doc) {
        // A key that is not there reports Failed, so deleting a missing key is refused.
        return doc.Remove(*path) ? Outcome::Changed : Outcome::Failed;
    });
}

std::optional<RegValue> Registry::QueryValue(Hive hive, const std::string& key,
                                             const std::string& name) {
    const auto doc = Load(hive);
    const HiveSection* section = SectionOf(doc, key);
    if (section == nullptr) {
        return std::nullopt;
    }
    const detail::StoredValue* v = detail::FindValue(*section, name);
    if (v == nullptr) {
        return std::nullopt;
    }
    return v->data.ToValue();
}

std::optional<std::string> Registry::QueryString(Hive hive, const std::string& key,
                                                 const std::string& name) {
    auto v = QueryValue(hive, key, name);
    // Both string types are accepted, and the text is returned as RegValue holds it.
    if (!v || (v->type != RegType::Sz && v->type != RegType::ExpandSz)) {
        return std::nullopt;
    }
    return std::move(v->text);
}

std::optional<std::uint32_t> Registry::QueryDword(Hive hive, const std::string& key,
                                                  const std::string& name) {
    const auto v = QueryValue(hive, key, name);
    // A REG_DWORD whose data is not exactly four bytes (hex(4) of another length) keeps its
    // raw bytes and is no number.
    if (!v || v->type != RegType::Dword || !v->data.empty()) {
        return std::nullopt;
    }
    return v->dword;
}

std::optional<std::vector<std::uint8_t>> Registry::QueryBinary(Hive hive, const std::string& key,
                                                               const std::string& name) {
    auto v = QueryValue(hive, key, name);
    if (!v || v->type != RegType::Binary) {
        return std::nullopt;
    }
    return std::move(v->data);
}

bool Registry::SetValue(Hive hive, const std::string& key, const std::string& name,
                        const RegValue& value) {
    const auto path = detail::NormalizeKeyPath(key);
    // FromValue can refuse a value; the call then fails before the file is touched.
    const auto data = StoredData::FromValue(value);
    if (!path || !data || !ValidName(name)) {
        return false;
    }
    return Change(hive, [&](HiveDocument& doc) {
        // Ensure gives the key's section, so a value can be set under a key that does not exist
        // yet.
        HiveSection& section = doc.Ensure(*path);
        if (detail::StoredValue* existing = detail::FindValue(section, name)) {
            // Equal data reports Unchanged, so setting the same value twice does not serialise the
            // hive again.
            if (existing->data == *data) {
                return Outcome::Unchanged;
            }
            existing->data = *data; // the stored name keeps its case
        } else {
            section.values.push_back({name, *data});
        }
        return Outcome::Changed;
    });
}

bool Registry::SetString(Hive hive, const std::string& key, const std::string& name,
                         const std::string& v) {
    return SetValue(hive, key, name, RegValue::String(v));
}

bool Registry::SetDword(Hive hive, const std::string& key, const std::string& name,
                        std::uint32_t v) {
    return SetValue(hive, key, name, RegValue::Number(v));
}

bool Registry::SetBinary(Hive hive, const std::string& key, const std::string& name,
                         const std::vector<std::uint8_t>& v) {
    return SetValue(hive, key, name, RegValue::Bytes(v));
}

bool Registry::DeleteValue(Hive hive, const std::string& key, const std::string& name) {
    const auto path = detail::NormalizeKeyPath(key);
    if (!path) {
        return false;
    }
    return Change(hive, [&](HiveDocument& doc) {
        const auto index = doc.Find(*path);
        if (!index) {
            // A missing key or a missing value reports Failed, so deleting either is refused.
            return Outcome::Failed;
        }
        HiveSection& section = doc.sections[*index];
        const detail::StoredValue* v = detail::FindValue(section, name);
        if (v == nullptr) {
            return Outcome::Failed;
        }
        // FindValue returns a pointer into the section's vector; subtracting data() turns it into
        // the index that erase needs.
        section.values.erase(section.values.begin() + (v - section.values.data()));
        return Outcome::Changed;
    });
}

std::vector<std::string> Registry::EnumSubkeys(Hive hive, const std::string& key) {
    const auto path = detail::NormalizeKeyPath(key);
    const auto doc = Load(hive);
    if (!path || !doc) {
        return {};
    }
    return doc->Subkeys(*path);
}

std::vector<std::string> Registry::EnumValues(Hive hive, const std::string& key) {
    const auto doc = Load(hive);
    const HiveSection* section = SectionOf(doc, key);
    std::vector<std::string> names;
    if (section != nullptr) {
        for (const detail::StoredValue& v : section->values) {
            // Names come back in the order they are stored in the section.
            names.push_back(v.name);
        }
    }
    return names;
}

} // namespace platform
