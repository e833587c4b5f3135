#include "files/Tq3File.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/file_replace.h"

namespace tq3mdb {

bool SaveTq3File(const std::string& path, const TQ3ConfigBlock& block) {
    const DeviceImage image = ToDeviceOrder(block);
    return platform::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

Tq3LoadResult LoadTq3File(const std::string& path) {
    Tq3LoadResult result;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        result.status = Tq3LoadStatus::CannotOpen;
        return result;
    }
    const std::size_t got = std::fread(result.image.data(), 1, result.image.size(), file.get());
    result.status = got == kBlockSize ? Tq3LoadStatus::Ok : Tq3LoadStatus::TooShort;
    return result;
}

TQ3ConfigBlock LoadedConfiguration(const DeviceImage& image, std::uint32_t shownSerialNumber) {
    TQ3ConfigBlock block = FromDeviceOrder(image);
    block.serialNumber = shownSerialNumber;
    return block;
}

} // namespace tq3mdb
