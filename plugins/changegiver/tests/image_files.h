// Configuration images on disk for the window and entry tests.
#pragma once

#include <cstdint>
#include <string>

#include "model/ConfigImage.h"
#include "testsupport/Files.h"

namespace cgtest {

// A new image with this serial number and firmware, its checksum stored.
inline cambiora::CKGImage MakeImage(std::uint32_t serial, std::uint8_t major = 1,
                                    std::uint8_t minor = 2, std::uint8_t release = 3) {
    cambiora::CKGImage image;
    image.SetDefaults();
    image.SetU32(cambiora::image::kSerialNumber, serial);
    image.SetU8(cambiora::image::kFirmwareVersion, major);
    image.SetU8(cambiora::image::kFirmwareVersion + 1, minor);
    image.SetU8(cambiora::image::kFirmwareVersion + 2, release);
    image.StoreChecksum();
    return image;
}

inline std::string Bytes(const cambiora::CKGImage& image) {
    return std::string(reinterpret_cast<const char*>(image.Raw().data()), image.Raw().size());
}

inline void WriteImage(const std::string& path, std::uint32_t serial) {
    testsupport::WriteWholeFile(path, Bytes(MakeImage(serial)));
}

} // namespace cgtest
