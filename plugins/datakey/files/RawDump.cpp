/*
 * Builds the suggested file name of a raw dump and writes a dump image to disk through the
 * platform's file replacement, refusing a null image that claims a nonzero length.
 */
#include "files/RawDump.h"

#include "platform/file_replace.h"

#include <string_view>

namespace tallivon {

std::string ProposedDumpName(std::uint32_t keySerial, std::time_t now) {
    std::tm local{};
    char stamp[32] = "";
    // When localtime_r fails, the stamp stays empty and the name ends with "_DUMP_".
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    }
    return "TALLIVON_" + std::to_string(keySerial) + "_DUMP_" + stamp;
}

bool WriteRawDump(const std::string& path, const std::uint8_t* image, std::size_t length) {
    if (image == nullptr && length != 0) {
        return false;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(image), length);
    return platform::ReplaceFileContents(path, bytes, nullptr, platform::LinkRule::Follow);
}

} // namespace tallivon
