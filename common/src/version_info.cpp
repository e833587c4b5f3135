/*
 * Reads a module's version block, from a file path or from the module that contains this code, and
 * answers entry queries under the prefix built from the block's last translation entry.
 */
#include "common/version_info.h"

#include <cstdio>

#include "platform/dynload.h"

namespace pantegra {
namespace {

// Internal linkage: its address always lies in the module that links this file.
const char thisModuleMarker = 0;

} // namespace

CVersionInfo::CVersionInfo() : CVersionInfo(platform::ModulePathOf(&thisModuleMarker)) {}

CVersionInfo::CVersionInfo(const std::string& modulePath) {
    if (modulePath.empty()) {
        return;
    }
    block_ = platform::VersionBlock::ReadFromFile(modulePath);
    if (!block_ || block_->Size() == 0) {
        block_.reset();
        return;
    }
    const auto translations = block_->Translations();
    if (!translations.empty()) {
        // Language 0x0010 with code page 0x04e4 gives \StringFileInfo\001004e4\.
        const auto [language, codePage] = translations.back();
        char text[32];
        std::snprintf(text, sizeof text, "\\StringFileInfo\\%04x%04x\\",
                      static_cast<unsigned>(language), static_cast<unsigned>(codePage));
        prefix_ = text;
    }
}

std::optional<std::string> CVersionInfo::Get(const char* name) const {
    if (!block_) {
        // A missing block gives the fixed text and a missing entry no value, so callers can tell
        // them apart.
        return std::string(kNoVersionInfoText);
    }
    return block_->Query(prefix_ + name);
}

} // namespace pantegra
