// The change-giver's removable disk: a volume labelled "Velmora" holding the configuration
// image "Config.KG6" at its root, and the checks the window makes on its file when volumes
// come and go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/volumes.h"

namespace cambiora {

inline constexpr const char* kDeviceLabel = "Velmora";
inline constexpr const char* kDeviceFileName = "Config.KG6";

// The device file on the first of `volumes` (in their order) whose label is exactly
// kDeviceLabel and whose root holds kDeviceFileName (the name compared without case, as the
// device's FAT does) that opens for reading and writing, exclusively. The path names the entry
// as the disk spells it. Nothing when no volume qualifies.
std::optional<std::string> FindDeviceFile(const std::vector<platform::RemovableVolume>& volumes);

// The name of the entry of `folder` that is `name` without regard to case: the exact spelling
// when there is one, else the first in name order; nothing when there is none.
std::optional<std::string> FindEntryIgnoringCase(const std::string& folder,
                                                 const std::string& name);

// True when `path` opens for reading, exclusively (and is closed again at once).
bool CanOpenFile(const std::string& path);

// The serial number of the image in `path` (32 bits, little-endian, at its offset); nothing
// when the file does not open for reading exclusively or holds fewer than its four bytes.
std::optional<std::uint32_t> ReadFileSerial(const std::string& path);

} // namespace cambiora
