// A plug-in's per-user settings key under HKCU: typed reads that remember whether every value
// was there as it should be, and writes that remember whether every write succeeded. Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pluginsupport {

class CSettingsKey {
public:
    explicit CSettingsKey(std::string key) : key_(std::move(key)) {}

    bool Exists() const;
    // Creates the key when it is missing; false when it cannot be.
    bool Create() const;

    // The stored DWORD, without judging it.
    std::optional<std::uint32_t> Dword(const char* name) const;
    // A flag: 1 when the stored DWORD is nonzero. Missing or of another type: `fallback`, and
    // the reads are no longer Ok().
    std::uint32_t Flag(const char* name, std::uint32_t fallback);
    // A text (REG_SZ or REG_EXPAND_SZ, unexpanded) that `fits`. Missing, of another type or not
    // fitting: empty, and the reads are no longer Ok().
    std::string Text(const char* name, const std::function<bool(const std::string&)>& fits);
    bool Ok() const { return ok_; }

    // Writes that clear Written() when they fail; a flag is stored as 0 or 1.
    void SetFlag(const char* name, std::uint32_t value);
    void SetDword(const char* name, std::uint32_t value);
    void SetText(const char* name, const std::string& value);
    bool Written() const { return written_; }

private:
    std::string key_;
    bool ok_ = true;
    bool written_ = true;
};

} // namespace pluginsupport
