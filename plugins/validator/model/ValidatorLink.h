// The validator's line: its ccTalk session, the ping, the reset and the conversations the
// window and the Tuning page hold with the device outside the page models' reads and writes.
// Every call runs on the wire, so only workers (and the host's ping) make them. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "files/ChannelRecord.h"
#include "files/MeasurementLog.h"
#include "model/ChannelExchange.h"
#include "model/DataUtils.h"
#include "model/Identification.h"

namespace qv4hd {

class CUnitGuard;

// The validator's ccTalk line: 9600 baud (index 0), 3 attempts per command, address 2.
inline constexpr std::uint8_t kBaudIndex = 0;
inline constexpr std::uint8_t kRetries = 3;
inline constexpr std::uint8_t kDeviceAddress = 2;
// The session id that names no session.
inline constexpr std::uint8_t kNoSession = 0xFF;

// True for a build code of the family: "QV4 HD" in 10 characters, "KG6 " in 7.
bool IsFamilyBuildCode(const std::uint8_t* reply, std::uint32_t length);

// Device_Ping: a session of its own on the port, the build code asked once, the session ended
// on every path. 1 when a validator of the family answered, else 0.
int PingValidator(std::uint8_t portIndex);

// Starts the device's teach of `channel`.
bool StartTeach(std::uint8_t session, std::uint8_t channel);
// Asks the teach status (mode 0) or aborts the teach (mode 1). `position` and `status` take
// the reply whenever one came; true when it came with a status from 252 on (every status the
// device reports of a teach; a final one is 252, 253 or 255).
bool RequestTeachStatus(std::uint8_t session, std::uint8_t mode, std::uint8_t& position,
                        std::uint8_t& status);
// The last coin's values when the device has a new one (a 21-byte reply whose byte 0 is set);
// `flag` 1 asks the device to hand a measurement over as calibrations do.
std::optional<MeasuredValues> ReadMeasurement(std::uint8_t session, bool flag);

// Uploads `record` to `channel` and, when it went through, stamps `today` as database version,
// each under `unit` as an exchange of its own (with its own attempts). The result of the upload.
bool WriteChannelRecord(std::uint8_t session, std::uint8_t channel, const ChannelRecord& record,
                        std::uint16_t baseYear, const Date& today, CUnitGuard& unit);

// What opening the window's line found.
struct LinkStart {
    bool sessionOpen = false;
    std::optional<std::uint16_t> baseYear;
    Identity identity;

    bool Ok() const { return sessionOpen && baseYear && identity.Ok(); }
};

// The window's session with one validator. Opened and ended by one worker at a time; the
// session id is what the page models' exchanges run on.
class CValidatorLink {
public:
    CValidatorLink() = default;
    ~CValidatorLink() { End(); }
    CValidatorLink(const CValidatorLink&) = delete;
    CValidatorLink& operator=(const CValidatorLink&) = delete;

    // Starts the session on `portIndex`, reads the base year and identifies the device.
    LinkStart Open(std::uint8_t portIndex);
    // Ends the session (also the slot a failed start keeps); nothing when none was started or
    // it was ended already. Any thread.
    void End();
    // Every exchange on the session from now on fails at once, whichever operation sends it
    // (they all run on this session's id): the session is ended now, an exchange in flight on
    // another thread ends on its own. For the program's exit only, which opens no session
    // after it: a session started meanwhile could be given the id the operations still hold.
    void RefuseExchanges() { End(); }
    std::uint8_t Session() const { return session_; }

    bool Poll() const;
    bool Reset() const;

    // The device's teach of `channel`; the teach status (mode 0) or its abort (mode 1):
    // `position` and `status` take the reply whenever one came; true when it came with a
    // status from 252 on.
    bool StartTeach(std::uint8_t channel) const;
    bool TeachStatus(std::uint8_t mode, std::uint8_t& position, std::uint8_t& status) const;
    // The last coin's values when the device has a new one; `flag` asks the device to hand a
    // measurement over as calibrations do.
    std::optional<MeasuredValues> ReadMeasurement(bool flag) const;
    // Channel 1..64 into `record`, left alone unless the read is Ok.
    ChannelRead ReadChannel(std::uint8_t channel, ChannelRecord& record) const;
    // WriteChannelRecord on this session.
    bool WriteChannel(std::uint8_t channel, const ChannelRecord& record, std::uint16_t baseYear,
                      const Date& today, CUnitGuard& unit) const;

private:
    std::atomic<std::uint8_t> session_{kNoSession};
};

} // namespace qv4hd
