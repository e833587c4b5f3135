/*
 * Turns the device's replies for the Test page into values and values back into requests. The free
 * decoders check each reply's length before copying anything out. The read and write helpers each
 * wrap one CCT_ exchange and report a failed call or a bad reply as false. CTestModel collects
 * their results into its fields. ReadFromDevice tries every exchange even after one fails, and the
 * validity flags it sets decide whether WriteToDevice and UpdateReferences may act. The fault code
 * and detail it keeps are the inputs that SelfCheckText and CoilFaultColumns take.
 */
#include "model/TestModel.h"

#include <algorithm>

#include "model/ModelClass.h"
#include "model/PageTextIds.h"
#include "serilon/Serilon.h"

namespace qv4hd {
namespace {

// The reference and idle reads differ only in the CCT_ call passed in. A failed exchange, or a
// reply that is not 14 bytes, returns false and leaves `values` as it was, so a caller that
// prefilled it keeps its marker.
bool ReadSensors(int (*read)(std::uint8_t, std::uint8_t*, std::uint32_t*), std::uint8_t session,
                 SensorValues& values) {
    std::uint8_t reply[255];
    std::uint32_t length = 0;
    if (read(session, reply, &length) == 0) {
        return false;
    }
    const auto decoded = DecodeSensorReply(reply, length);
    if (decoded) {
        values = *decoded;
    }
    return decoded.has_value();
}

} // namespace

// Each sensor is a big-endian word, so the bytes 0x01, 0x2C give 0x012C = 300. A reply of any
// length other than 14 is rejected rather than decoded in part.
std::optional<SensorValues> DecodeSensorReply(const std::uint8_t* reply, std::uint32_t length) {
    if (length != 2 * kSensorCount) {
        return std::nullopt;
    }
    SensorValues values{};
    for (std::size_t i = 0; i < kSensorCount; ++i) {
        // The byte is promoted to int before the shift, so the high byte is not lost before the
        // cast back to 16 bits.
        values[i] = std::uint16_t(reply[2 * i] << 8 | reply[2 * i + 1]);
    }
    return values;
}

std::optional<EventBuffer> DecodeEventsReply(const std::uint8_t* reply, std::uint32_t length) {
    if (length != kEventBytes) {
        return std::nullopt;
    }
    EventBuffer events{};
    std::copy(reply, reply + kEventBytes, events.begin());
    return events;
}

std::optional<SelfCheckReply> DecodeSelfCheckReply(const std::uint8_t* reply,
                                                   std::uint32_t length) {
    if (length == 0) {
        return std::nullopt;
    }
    // A one-byte reply gives detail 0, so SelfCheckText names no detail bit for it. Bytes past the
    // second are ignored.
    return SelfCheckReply{reply[0], length >= 2 ? reply[1] : std::uint8_t(0)};
}

std::optional<RomChecksum> DecodeChecksumReply(const std::uint8_t* reply, std::uint32_t length) {
    RomChecksum sum{};
    // Only a reply of exactly five bytes, the size of RomChecksum, is accepted.
    if (length != sum.size()) {
        return std::nullopt;
    }
    std::copy(reply, reply + sum.size(), sum.begin());
    return sum;
}

bool ReadReferenceValues(std::uint8_t session, SensorValues& values) {
    return ReadSensors(&CCT_CustomReadReferenceValues, session, values);
}

bool ReadIdleValues(std::uint8_t session, SensorValues& values) {
    return ReadSensors(&CCT_CustomReadRestValues, session, values);
}

// This is the inverse of DecodeSensorReply: 300 goes out as 0x01 followed by 0x2C.
bool WriteReferenceValues(std::uint8_t session, const SensorValues& values) {
    std::uint8_t wire[2 * kSensorCount];
    for (std::size_t i = 0; i < kSensorCount; ++i) {
        wire[2 * i] = std::uint8_t(values[i] >> 8);
        wire[2 * i + 1] = std::uint8_t(values[i]);
    }
    return CCT_CustomWriteReferenceValues(session, wire, sizeof wire) != 0;
}

bool ReadEvents(std::uint8_t session, EventBuffer& events) {
    std::uint8_t reply[255];
    std::uint32_t length = 0;
    if (CCT_ReadBufferedCredit(session, reply, &length) == 0) {
        return false;
    }
    const auto decoded = DecodeEventsReply(reply, length);
    if (decoded) {
        events = *decoded;
    }
    return decoded.has_value();
}

// A counter whose read fails keeps its previous value. With stopAtFailure the later counters are
// not read at all. Without it, each one is tried and the result is false if any read failed.
bool ReadCounters(std::uint8_t session, Counters& counters, bool stopAtFailure) {
    // The calls are listed in Counter order, so reads[i] fills counters[i]: inserted, accepted,
    // rejected, then fraud.
    int (*const reads[kCounterCount])(std::uint8_t, std::uint32_t*) = {
        &CCT_RequestInsertionCounter, &CCT_RequestAcceptCounter, &CCT_RequestRejectCounter,
        &CCT_RequestFraudCounter};
    bool all = true;
    for (std::size_t i = 0; i < kCounterCount; ++i) {
        std::uint32_t value = 0;
        if (reads[i](session, &value) != 0) {
            counters[i] = value;
            continue;
        }
        all = false;
        if (stopAtFailure) {
            break;
        }
    }
    return all;
}

bool StoreCounters(std::uint8_t session) {
    return CCT_CountersToEEPROM(session) != 0;
}

// A set bit shows its lamp Bad and a clear bit shows it Good. For example, bits 0x04 on a
// change-giver give high Good and low Bad. On other classes the same bits give both lamps Good,
// since only bits 0 and 1 are tested there.
OptoLeds OptoLedsFor(std::uint8_t bits, std::uint8_t modelClass) {
    auto lamp = [](bool set) { return set ? Led::Bad : Led::Good; };
    if (modelClass == kClassChangeGiver) {
        return {lamp((bits & 0x01) != 0), lamp((bits & 0xFE) != 0)};
    }
    return {lamp((bits & 0x02) != 0), lamp((bits & 0x01) != 0)};
}

// Only indices 0..6 reach bits 0..6, so ticked[7] never sets bit 7. Ticks at indices 0 and 2 give
// 0x05.
std::uint8_t OutputMask(const std::array<bool, 8>& ticked) {
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        if (ticked[i]) {
            mask |= std::uint8_t(1u << i);
        }
    }
    return mask;
}

// A choice outside 0..4 sends 0. On a change-giver the choice itself is sent, so 3 gives 3.
// Elsewhere it becomes one bit, so 3 gives 0x08, and 4 gives 0.
std::uint8_t SolenoidByte(int choice, std::uint8_t modelClass) {
    if (choice < 0 || choice > 4) {
        return 0;
    }
    if (modelClass == kClassChangeGiver) {
        return std::uint8_t(choice);
    }
    return choice == 4 ? 0 : std::uint8_t(1u << choice);
}

bool TestOutputs(std::uint8_t session, OutputTest mode, std::uint8_t mask) {
    // Any mode other than Pulse takes the latch call.
    return (mode == OutputTest::Pulse ? CCT_TestOutputLines(session, mask)
                                      : CCT_LatchOutputs(session, mask)) != 0;
}

bool TestSolenoids(std::uint8_t session, std::uint8_t value) {
    return CCT_TestSolenoids(session, value) != 0;
}

// Builds the fault's heading from `text`, then appends a space and a name for each set detail bit.
// An unknown code gives an empty string. For example, a coil fault with detail 0x05 appends the
// texts of ids 150 and 151.
std::string SelfCheckText(std::uint8_t code, std::uint8_t detail, std::uint8_t modelClass,
                          const std::function<std::string(std::uint32_t)>& text) {
    std::string out;
    auto add = [&](unsigned bit, const std::string& name) {
        if ((detail >> bit & 1) != 0) {
            out += ' ';
            out += name;
        }
    };
    switch (code) {
    case kFaultNone:
        return text(137);
    case kFaultChecksum:
        return text(158);
    case kFaultCoil: {
        out = text(172);
        // names[bit] is the text id for that detail bit. The ids are not ascending, so bit 1 is
        // 152 and bit 2 is 151.
        const std::uint32_t names[] = {150, 152, 151, 153, 155, 154, 240};
        for (unsigned bit = 0; bit < 7; ++bit) {
            add(bit, text(names[bit]));
        }
        return out;
    }
    case kFaultCreditSensor:
        out = text(173);
        if (modelClass == kClassChangeGiver) {
            add(0, text(kIdsAcceptGate));
            add(1, text(kIdsCashBox));
            // Bits 2..7 are tubes numbered 1..6, so bit 4 is tube 3.
            for (unsigned bit = 2; bit < 8; ++bit) {
                std::string tube = text(kIdsTube);
                // Only the first "%1" is replaced; a text without it is used unchanged.
                if (const auto at = tube.find("%1"); at != std::string::npos) {
                    tube.replace(at, 2, std::to_string(bit - 1));
                }
                add(bit, tube);
            }
        } else {
            // Only bits 0..2 are named here, and they are appended in the order 1, 0, 2, which
            // sets the order of the names in the output.
            add(1, text(176));
            add(0, text(175));
            add(2, text(258));
        }
        return out;
    case kFaultDiameterSensor:
        out = text(174);
        // The diameter sensors are named by number, so detail 0x06 appends " 2 3".
        for (unsigned bit = 0; bit < 3; ++bit) {
            add(bit, std::to_string(bit + 1));
        }
        return out;
    default:
        return {};
    }
}

std::array<bool, kSensorCount> CoilFaultColumns(std::uint8_t code, std::uint8_t detail) {
    std::array<bool, kSensorCount> marked{};
    if (code != kFaultCoil) {
        return marked;
    }
    // Detail bit n names the sensor of column kColumnOfBit[n].
    constexpr std::size_t kColumnOfBit[] = {1, 2, 0, 4, 5, 3, 6};
    // kColumnOfBit holds each of 0..6 once, so every column is written exactly once. Bit 7 of the
    // detail is ignored.
    for (unsigned bit = 0; bit < 7; ++bit) {
        marked[kColumnOfBit[bit]] = (detail >> bit & 1) != 0;
    }
    return marked;
}

// On failure both lamps are reset to Off, so no old state stays on the page.
bool CTestModel::ReadOptos(const PageContext& context) {
    std::uint8_t bits = 0;
    if (CCT_ReadOptoStates(context.session, &bits) == 0) {
        optos = {};
        return false;
    }
    optos = OptoLedsFor(bits, context.modelClass);
    return true;
}

bool CTestModel::ReadChecksum(std::uint8_t session) {
    std::uint8_t reply[255];
    std::uint32_t length = 0;
    const auto sum = CCT_RequestROMChecksum(session, reply, &length) != 0
                         ? DecodeChecksumReply(reply, length)
                         : std::nullopt;
    if (!sum) {
        checksumLed = Led::Off;
        return false;
    }
    romChecksum = *sum;
    // Only the first byte, the status, decides the lamp. On a failed read romChecksum keeps its
    // earlier bytes while the lamp goes Off.
    checksumLed = romChecksum[0] != 0 ? Led::Bad : Led::Good;
    return true;
}

// On failure the lamp goes Off, but faultCode and faultDetail keep the previous run's values.
bool CTestModel::RunSelfCheck(std::uint8_t session) {
    std::uint8_t reply[255];
    std::uint32_t length = 0;
    const auto result = CCT_PerformSelfCheck(session, reply, &length) != 0
                            ? DecodeSelfCheckReply(reply, length)
                            : std::nullopt;
    if (!result) {
        selfCheckLed = Led::Off;
        return false;
    }
    faultCode = result->code;
    faultDetail = result->detail;
    selfCheckLed = faultCode != 0 ? Led::Bad : Led::Good;
    return true;
}

bool CTestModel::ReadFromDevice(const PageContext& context) {
    const std::uint8_t s = context.session;
    // Both arrays are prefilled with kUnreadSensor because the read helpers leave an array
    // untouched on failure, so a failed read shows the marker rather than old numbers.
    reference.fill(kUnreadSensor);
    current.fill(kUnreadSensor);
    referenceValid = ReadReferenceValues(s, reference);
    bool ok = referenceValid;
    // The call comes before `&& ok` so that it still runs after an earlier failure.
    ok = ReadEvents(s, events) && ok;
    ok = ReadCounters(s, counters, false) && ok;
    ok = ReadOptos(context) && ok;
    // The checksum's result is not part of `ok`, so a failed checksum read alone does not fail the
    // page read.
    ReadChecksum(s); // the lamp tells
    ok = RunSelfCheck(s) && ok;
    currentValid = ReadIdleValues(s, current);
    return ok && currentValid;
}

bool CTestModel::WriteToDevice(const PageContext& context) {
    // Classes that are not professional report success without any exchange, which matches Writes
    // returning false for them.
    if (context.modelClass != kClassProfessional) {
        return true;
    }
    // Values that were never read whole are not sent.
    if (!referenceValid) {
        return false;
    }
    return Exchange(context, [&] { return WriteReferenceValues(context.session, reference); });
}

bool CTestModel::Writes(const PageContext& context) const {
    return context.modelClass == kClassProfessional;
}

// The idle values are copied and marked whole before any write, so the model holds the new
// reference even when the write then fails. Classes other than professional and change-giver stop
// there and return true.
bool CTestModel::UpdateReferences(const PageContext& context) {
    if (!currentValid) {
        return false; // nothing whole to take over
    }
    reference = current;
    referenceValid = true;
    if (context.modelClass != kClassProfessional && context.modelClass != kClassChangeGiver) {
        return true;
    }
    return WriteReferenceValues(context.session, reference);
}

// The copy includes the validity flags and lamp states along with the values.
std::unique_ptr<CQV7PageModel> CTestModel::Clone() const {
    return std::make_unique<CTestModel>(*this);
}

} // namespace qv4hd
