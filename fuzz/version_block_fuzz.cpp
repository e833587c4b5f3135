// A module's version block is read from a file without loading it: any section must parse or be
// refused.
#include "platform/version_block.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto block = platform::VersionBlock::Parse(bytes);
    if (!block) {
        return 0;
    }
    for (const auto& [language, codePage] : block->Translations()) {
        char prefix[40];
        std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", language, codePage);
        (void)block->Query(std::string(prefix) + "FileVersion");
    }
    (void)block->Query("\\VarFileInfo\\Translation");
    return 0;
}
