// .tq3 files: the configuration block's 42 device-order bytes and nothing else (no header, no
// checksum). No Qt.
#pragma once

#include <optional>
#include <string>

#include "model/ConfigBlock.h"

namespace tq3mdb {

// Writes the device-order image of `block` whole or not at all; false when the file cannot
// be created or written.
bool SaveTq3File(const std::string& path, const TQ3ConfigBlock& block);

enum class Tq3LoadStatus { Ok, CannotOpen, TooShort };

struct Tq3LoadResult {
    Tq3LoadStatus status = Tq3LoadStatus::CannotOpen;
    DeviceImage image{}; // the file's first 42 bytes, when Ok
};

// Reads the first 42 bytes of the file (a longer file loads; the rest does not count).
// CannotOpen at once for what is no regular file: a FIFO, a device, a folder or a link.
Tq3LoadResult LoadTq3File(const std::string& path);

// A loaded image as the window's working copy: converted to host order, with the serial
// number the window shows in place of the file's.
TQ3ConfigBlock LoadedConfiguration(const DeviceImage& image, std::uint32_t shownSerialNumber);

} // namespace tq3mdb
