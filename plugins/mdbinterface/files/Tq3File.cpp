/*
 * Saves and loads the configuration block as a .tq3 file. Saving turns the host-order block into
 * device order and hands its 42 bytes to the platform's whole-file replace. Loading reads at most
 * 42 bytes into a device-order image, which LoadedConfiguration then turns into the window's
 * working block.
 */
#include "files/Tq3File.h"

#include <fcntl.h>
#include <string_view>

#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace tq3mdb {

bool SaveTq3File(const std::string& path, const TQ3ConfigBlock& block) {
    const DeviceImage image = ToDeviceOrder(block);
    return platform::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), nullptr,
        platform::LinkRule::Follow);
}

Tq3LoadResult LoadTq3File(const std::string& path) {
    Tq3LoadResult result;
    platform::CRegularFile file;
    if (!file.Open(path, O_RDONLY, platform::LinkRule::Follow)) {
        result.status = Tq3LoadStatus::CannotOpen;
        return result;
    }
    const long got = file.ReadUpTo(result.image.data(), result.image.size());
    // Only a full 42-byte read counts; any other count gives TooShort, and the image keeps zeros
    // past the bytes read.
    result.status =
        got == static_cast<long>(kBlockSize) ? Tq3LoadStatus::Ok : Tq3LoadStatus::TooShort;
    return result;
}

TQ3ConfigBlock LoadedConfiguration(const DeviceImage& image, std::uint32_t shownSerialNumber) {
    TQ3ConfigBlock block = FromDeviceOrder(image);
    block.serialNumber = shownSerialNumber;
    return block;
}

} // namespace tq3mdb
