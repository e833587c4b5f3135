#include "model/DeviceLink.h"

#include <array>
#include <vector>

#include <serilon/Serilon.h>
#include <serilon_plugin/CheckedAttempts.h>

namespace tq3mdb {
namespace {

constexpr std::string_view kProductPrefix = "MDB INT REV ";
constexpr std::size_t kProductCodeLength = 15;
// A ccTalk reply carries at most 255 data bytes; every reply buffer takes that many.
constexpr std::size_t kReplyBuffer = 255;

// The serial number of the interface on the line, from its block; nothing when it did not
// answer.
std::optional<std::uint32_t> SerialOnLine(std::uint8_t session) {
    const std::optional<DeviceImage> image = ReadConfiguration(session);
    if (!image) {
        return std::nullopt;
    }
    return FromDeviceOrder(*image).serialNumber;
}

} // namespace

bool IsInterfaceProductCode(const std::string& code) {
    return code.size() == kProductCodeLength && code.starts_with(kProductPrefix);
}

int PingInterface(std::uint8_t portIndex) {
    std::uint8_t session = kNoSession;
    if (CCT_StartSession(portIndex, kBaudIndex, kRetries, &session, kAddress) == 0) {
        CCT_EndSession(session);
        return 0;
    }
    std::array<std::uint8_t, kReplyBuffer> buffer{};
    std::uint32_t count = 0;
    const bool ok = CCT_RequestProductCode(session, buffer.data(), &count) != 0;
    const std::string code(buffer.begin(), buffer.begin() + (ok ? count : 0));
    CCT_EndSession(session);
    return ok && IsInterfaceProductCode(code) ? 1 : 0;
}

bool StartSession(std::uint8_t portIndex, std::uint8_t& session) {
    session = kNoSession;
    return CCT_StartSession(portIndex, kBaudIndex, kRetries, &session, kAddress) != 0;
}

void EndSession(std::uint8_t session) {
    CCT_EndSession(session);
}

std::optional<std::string> ReadProductCode(std::uint8_t session) {
    std::uint32_t length = 0;
    if (CCT_RequestProductCode(session, nullptr, &length) == 0) {
        return std::nullopt;
    }
    // The second reply may be longer than the first said: the buffer takes any reply.
    std::vector<std::uint8_t> buffer(kReplyBuffer + 1, 0);
    std::uint32_t count = 0;
    if (CCT_RequestProductCode(session, buffer.data(), &count) == 0) {
        return std::nullopt;
    }
    return std::string(buffer.begin(), buffer.begin() + count);
}

bool SimplePoll(std::uint8_t session) {
    return CCT_SimplePoll(session) != 0;
}

std::optional<DeviceImage> ReadConfiguration(std::uint8_t session) {
    std::array<std::uint8_t, kReplyBuffer> buffer{};
    std::uint32_t count = 0;
    if (CCT_ReadDataBlock(session, kConfigBlockNumber, buffer.data(), &count) == 0 ||
        count != kBlockSize) {
        return std::nullopt;
    }
    DeviceImage image{};
    std::copy(buffer.begin(), buffer.begin() + kBlockSize, image.begin());
    return image;
}

bool WriteConfiguration(std::uint8_t session, const TQ3ConfigBlock& block) {
    const DeviceImage data = WriteData(block);
    return CCT_WriteDataBlock(session, kConfigBlockNumber, data.data(),
                              static_cast<std::uint32_t>(data.size())) != 0;
}

UnitWrite WriteConfigurationTo(std::uint8_t session, TQ3ConfigBlock block,
                               std::optional<std::uint32_t> forSerial) {
    UnitWrite result;
    result.forUnit = forSerial;
    result.onLine = SerialOnLine(session);
    if (!result.onLine) {
        return result;
    }
    if (!result.forUnit) {
        result.forUnit = result.onLine;
    }
    block.serialNumber = *result.forUnit;
    // The library would repeat a send that got no answer on its own, to whatever interface has
    // been put in meanwhile: the sends go one at a time, a reply as late as the library's later
    // attempts would have taken it still answers one, and the interface on the line is asked
    // who it is before each repeat.
    result.written = serilon_plugin::SendCheckedAttempts(
        session, kRetries,
        [&](std::uint8_t attempt) {
            if (attempt > 0) {
                result.onLine = SerialOnLine(session);
            }
            return result.onLine == result.forUnit;
        },
        [&] {
            if (WriteConfiguration(session, block)) {
                return true;
            }
            result.unconfirmed = true;
            return false;
        });
    return result;
}

} // namespace tq3mdb
