// The data key's device operations over the frame layer. Each one holds the serial handler's
// lock for its whole transaction. (Erasing is a single write frame that the window sends
// itself under the lock: command kEraseAuditData, no data, parameter kEraseParameter.)
#pragma once

#include "protocol/HJKeyInfo.h"
#include "protocol/HJProtocol.h"

#include <cstdint>
#include <functional>

class CRS232Handler;

namespace tallivon {

class CHJProtocol;

class CHJProtocolManager {
public:
    // Room the key information is read into; the key announces 9 to 12 bytes.
    static constexpr std::uint32_t kKeyInfoBuffer = 12;

    CHJProtocolManager(CRS232Handler& port, CHJProtocol& protocol);
    virtual ~CHJProtocolManager();
    CHJProtocolManager(const CHJProtocolManager&) = delete;
    CHJProtocolManager& operator=(const CHJProtocolManager&) = delete;

    // The key's serial number, operator code, date and key code. False (and `info`
    // unchanged) when the transfer failed or the key announced fewer than 9 bytes.
    bool ReadKeyInfo(HJKeyInfo& info);
    // Writes the settings; the caller passes back the key date it read, so it stays.
    // Confirmed when the key said it took them. `mayResend` as for CHJProtocol::WriteCommand.
    WriteOutcome WriteKeySettings(std::uint32_t serialNumber, std::uint16_t operatorCode,
                                  std::uint16_t keyDate, std::uint8_t keyCode,
                                  const std::function<bool()>& mayResend = nullptr);
    // The length of the audit memory image, without transferring it.
    bool ReadAuditImageLength(std::uint32_t& length);
    // Reads the audit memory image into `buffer` (`bufferSize` bytes); `length` receives the
    // image's length, or on failure the number of bytes received.
    bool ReadAuditImage(std::uint8_t* buffer, std::uint32_t bufferSize, std::uint32_t& length);

private:
    CRS232Handler& port_;
    CHJProtocol& protocol_;
};

} // namespace tallivon
