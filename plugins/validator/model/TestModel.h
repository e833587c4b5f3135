// The Test page's values and exchanges: reference and idle sensor values, buffered coin events,
// the four coin counters, opto sensors, ROM checksum and self check, and the output and
// solenoid tests. No Qt; every function runs with the window's device lock held.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/PageModel.h"

namespace qv4hd {

inline constexpr std::size_t kSensorCount = 7;
inline constexpr std::size_t kEventBytes = 11; // counter, then five (A, B) pairs newest first
inline constexpr std::uint16_t kUnreadSensor = 0xFFFF;

using SensorValues = std::array<std::uint16_t, kSensorCount>;
using EventBuffer = std::array<std::uint8_t, kEventBytes>;
enum Counter : std::size_t { kInserted, kAccepted, kRejected, kFraud, kCounterCount };
using Counters = std::array<std::uint32_t, kCounterCount>;

// The states of a lamp on the page.
enum class Led : std::uint8_t { Off = 0, Good = 1, Bad = 2 };

struct OptoLeds {
    Led high = Led::Off;
    Led low = Led::Off;
};

// Reply decoders (a reply as the device sent it); nothing for a reply of another length. A
// self-check reply of one byte is a fault code without detail bits; of more, the first two.
std::optional<SensorValues> DecodeSensorReply(const std::uint8_t* reply, std::uint32_t length);
std::optional<EventBuffer> DecodeEventsReply(const std::uint8_t* reply, std::uint32_t length);
struct SelfCheckReply {
    std::uint8_t code = 0;
    std::uint8_t detail = 0;
};
std::optional<SelfCheckReply> DecodeSelfCheckReply(const std::uint8_t* reply, std::uint32_t length);
using RomChecksum = std::array<std::uint8_t, 5>; // status, firmware checksum (2), config CRC (2)
std::optional<RomChecksum> DecodeChecksumReply(const std::uint8_t* reply, std::uint32_t length);

// The sensor words of a reference or idle reply (14 bytes, big-endian words); a reply of any
// other length fails and leaves `values`.
bool ReadReferenceValues(std::uint8_t session, SensorValues& values);
bool ReadIdleValues(std::uint8_t session, SensorValues& values);
bool WriteReferenceValues(std::uint8_t session, const SensorValues& values);
// The buffered events; a reply other than 11 bytes fails and leaves `events`.
bool ReadEvents(std::uint8_t session, EventBuffer& events);
// The four counters; `stopAtFailure` ends at the first failed read, else every one is tried.
bool ReadCounters(std::uint8_t session, Counters& counters, bool stopAtFailure);
// Keeps the counters in the device's EEPROM.
bool StoreCounters(std::uint8_t session);

// The opto bits as lamps: on a change-giver's validator bit 0 is the upper opto and any of
// bits 1-7 the lower; elsewhere bit 0 the lower and bit 1 the upper.
OptoLeds OptoLedsFor(std::uint8_t bits, std::uint8_t modelClass);

// The output mask of the ticked lines "Ch.1" to "Ch.7 / Sep 2" (index 0..6; more are ignored).
std::uint8_t OutputMask(const std::array<bool, 8>& ticked);
// The solenoid test byte of choice 0..4: a number on a change-giver's validator, else the bit
// of the accept gate or sorter 1..3 (the fifth choice fires none).
std::uint8_t SolenoidByte(int choice, std::uint8_t modelClass);
enum class OutputTest { Pulse, Latch };
bool TestOutputs(std::uint8_t session, OutputTest mode, std::uint8_t mask);
bool TestSolenoids(std::uint8_t session, std::uint8_t value);

// Self-check fault codes the page explains.
inline constexpr std::uint8_t kFaultNone = 0;
inline constexpr std::uint8_t kFaultChecksum = 1;
inline constexpr std::uint8_t kFaultCoil = 2;
inline constexpr std::uint8_t kFaultCreditSensor = 3;
inline constexpr std::uint8_t kFaultDiameterSensor = 6;

// The self-check text of a fault: `text` gives the string of an id.
std::string SelfCheckText(std::uint8_t code, std::uint8_t detail, std::uint8_t modelClass,
                          const std::function<std::string(std::uint32_t)>& text);
// The idle-grid columns (A-B, C-D, E, F, G, H, I) a coil fault marks; none for other codes.
std::array<bool, kSensorCount> CoilFaultColumns(std::uint8_t code, std::uint8_t detail);

class CTestModel : public CQV7PageModel {
public:
    bool ReadFromDevice(const PageContext& context) override;
    // Sends the reference values as held (professional validators only).
    bool WriteToDevice(const PageContext& context) override;
    // Only a professional validator takes reference values.
    bool Writes(const PageContext& context) const override;
    std::unique_ptr<CQV7PageModel> Clone() const override;

    // The lamps from the device; false when the exchange failed (its lamp then Off).
    bool ReadOptos(const PageContext& context);
    bool ReadChecksum(std::uint8_t session);
    bool RunSelfCheck(std::uint8_t session);
    // Current over Reference; written to professional and change-giver validators.
    bool UpdateReferences(const PageContext& context);

    SensorValues reference{kUnreadSensor, kUnreadSensor, kUnreadSensor, kUnreadSensor,
                           kUnreadSensor, kUnreadSensor, kUnreadSensor};
    SensorValues current = reference;
    EventBuffer events{};
    Counters counters{};
    OptoLeds optos;
    Led checksumLed = Led::Off;
    Led selfCheckLed = Led::Off;
    RomChecksum romChecksum{};
    std::uint8_t faultCode = 0;
    std::uint8_t faultDetail = 0;
    // Whether the sensor values came whole from the device (idle polls keep `currentValid`).
    bool referenceValid = false;
    bool currentValid = false;
};

} // namespace qv4hd
