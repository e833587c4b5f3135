// Reads a module's version block (program or plug-in) and returns its "ProductVersion" and
// "FileVersion" texts through the block's translation table.
#pragma once

#include <optional>
#include <string>

#include "platform/version_block.h"

namespace pantegra {

inline constexpr const char* kNoVersionInfoText = "<no version info found>";

class CVersionInfo {
public:
    // The module whose code makes the call. `common` is a static library, so this is the
    // program or plug-in that links it.
    CVersionInfo();
    // The module file at `modulePath`, read without loading it.
    explicit CVersionInfo(const std::string& modulePath);
    virtual ~CVersionInfo() = default;

    // "<no version info found>" when the module has no readable block; no value when the
    // block lacks the entry.
    std::optional<std::string> GetProductVersion() const { return Get("ProductVersion"); }
    std::optional<std::string> GetFileVersion() const { return Get("FileVersion"); }

    bool IsValid() const { return block_.has_value(); }
    // "\StringFileInfo\llllcccc\" of the last translation entry; empty without one.
    const std::string& Prefix() const { return prefix_; }

private:
    std::optional<std::string> Get(const char* name) const;

    std::optional<platform::VersionBlock> block_;
    std::string prefix_;
};

} // namespace pantegra
