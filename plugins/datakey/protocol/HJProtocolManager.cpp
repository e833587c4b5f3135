/*
 * Wraps the frame layer so that each operation takes the serial handler's lock for exactly one
 * transaction and releases it on return. Reading the audit length and reading the audit image are
 * separate transactions, each sending its own read request, so another locker may come between
 * them. Key settings are encoded in the same 9-byte layout that key information is decoded from.
 */
#include "protocol/HJProtocolManager.h"

#include "protocol/FrameBytes.h"
#include "protocol/HJProtocol.h"

#include "pluginsupport/RS232Handler.h"

#include <array>
#include <mutex>

namespace tallivon {

CHJProtocolManager::CHJProtocolManager(CRS232Handler& port, CHJProtocol& protocol)
    : port_(port), protocol_(protocol) {}

CHJProtocolManager::~CHJProtocolManager() = default;

bool CHJProtocolManager::ReadKeyInfo(HJKeyInfo& info) {
    std::array<std::uint8_t, kKeyInfoBuffer> bytes{};
    std::uint32_t length = 0;
    {
        // The lock covers only the transaction; decoding runs after it is released.
        std::lock_guard<platform::CCriticalSection> hold(port_.lock);
        if (!protocol_.ReadCommand(kReadKeyInfo, bytes.data(), bytes.size(), length)) {
            return false;
        }
    }
    // A key announcing fewer than nine bytes fails here; one announcing more than the buffer fails
    // inside ReadCommand.
    const std::optional<HJKeyInfo> decoded = HJKeyInfo::Decode(bytes.data(), length);
    if (!decoded) {
        return false;
    }
    info = *decoded;
    return true;
}

WriteOutcome CHJProtocolManager::WriteKeySettings(std::uint32_t serialNumber,
                                                  std::uint16_t operatorCode, std::uint16_t keyDate,
                                                  std::uint8_t keyCode,
                                                  const std::function<bool()>& mayResend) {
    HJKeyInfo settings;
    settings.serialNumber = serialNumber;
    settings.operatorCode = operatorCode;
    settings.keyDate = keyDate;
    settings.keyCode = keyCode;
    const auto bytes = settings.Encode();
    // Held across every resend, so mayResend is called with the lock taken.
    std::lock_guard<platform::CCriticalSection> hold(port_.lock);
    return protocol_.WriteCommand(kWriteKeySettings, bytes.data(),
                                  static_cast<std::uint8_t>(bytes.size()), kKeySettingsParameter,
                                  mayResend);
}

bool CHJProtocolManager::ReadAuditImageLength(std::uint32_t& length) {
    std::lock_guard<platform::CCriticalSection> hold(port_.lock);
    // No buffer: only the length reply is asked for and returned.
    return protocol_.ReadCommand(kReadAuditImage, nullptr, 0, length);
}

bool CHJProtocolManager::ReadAuditImage(std::uint8_t* buffer, std::uint32_t bufferSize,
                                        std::uint32_t& length) {
    std::lock_guard<platform::CCriticalSection> hold(port_.lock);
    // Asks for the length again, then receives that many bytes into the buffer.
    return protocol_.ReadCommand(kReadAuditImage, buffer, bufferSize, length);
}

} // namespace tallivon
