// The raw dump of an audit memory with damaged blocks: the image byte for byte, for the
// maker's analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace tallivon {

// The save dialog's filter and default extension.
inline constexpr const char* kDumpFilter = "Tallivon Dumps (*.dmp)|*.dmp||";
inline constexpr const char* kDumpExtension = "dmp";

// "TALLIVON_<key serial>_DUMP_<local time as %Y%m%d%H%M%S>".
std::string ProposedDumpName(std::uint32_t keySerial, std::time_t now);

// Writes the image unchanged to `path` (replacing a file there); false when it could not be
// written whole (then nothing replaced the target).
bool WriteRawDump(const std::string& path, const std::uint8_t* image, std::size_t length);

} // namespace tallivon
