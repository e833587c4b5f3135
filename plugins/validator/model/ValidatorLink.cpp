/*
 * Wraps the serial library's ccTalk calls for the validator window: the free functions take a
 * session id and turn each call's nonzero return into true, and CValidatorLink keeps one session
 * id in an atomic and forwards its members to them on that id. Open ends any earlier session,
 * starts a new one, then reads the base year and identifies the device; End takes the id out once,
 * so only one caller ends it. PingValidator runs a short session of its own. A channel write goes
 * through a CUnitGuard, which admits the upload and the version stamp each on its own.
 */
#include "model/ValidatorLink.h"

#include <string_view>

#include "model/UnitGuard.h"
#include "serilon/Serilon.h"

namespace qv4hd {
namespace {

// Room for any reply: the build code read rejects a reported length above it, and the measurement
// read passes it in as the most it may fill.
constexpr std::uint32_t kReplySize = 255;
// One flag byte, then values of two bytes each, high byte first, as ReadMeasurement unpacks them.
constexpr std::size_t kMeasurementSize = 21;

// The build codes of the family: whole length and the prefix that must match.
struct BuildCodeRow {
    std::uint32_t length;
    std::string_view prefix;
};
// Each row's length is at least its prefix's size (10 against 6, 7 against 4), so the prefix
// compare stays inside a reply of that length.
constexpr BuildCodeRow kBuildCodes[] = {
    {10, "QV4 HD"}, // the coin validator
    {7, "KG6 "},    // the validator inside the change-giver
};

} // namespace

// The length must match a row exactly before any byte is read: a 10-byte reply starting "QV4 HD"
// matches the first row, while a 9-byte reply matches neither.
bool IsFamilyBuildCode(const std::uint8_t* reply, std::uint32_t length) {
    for (const BuildCodeRow& row : kBuildCodes) {
        if (length == row.length && std::string_view(reinterpret_cast<const char*>(reply),
                                                     row.prefix.size()) == row.prefix) {
            return true;
        }
    }
    return false;
}

int PingValidator(std::uint8_t portIndex) {
    // Starts as kNoSession so that the end below runs only when the library stored an id, whether
    // or not the start succeeded.
    std::uint8_t session = kNoSession;
    const int open = CCT_StartSession(portIndex, kBaudIndex, kRetries, &session, kDeviceAddress);
    int answer = 0;
    if (open != 0) {
        std::uint8_t reply[kReplySize] = {};
        std::uint32_t length = 0;
        // A reported length above the buffer counts as no answer, so `answer` stays 0.
        if (CCT_RequestBuildCode(session, reply, &length) != 0 && length <= sizeof reply) {
            answer = IsFamilyBuildCode(reply, length) ? 1 : 0;
        }
    }
    if (session != kNoSession) {
        CCT_EndSession(session); // a failed start keeps its slot until it is ended
    }
    return answer;
}

bool StartTeach(std::uint8_t session, std::uint8_t channel) {
    return CCT_TeachModeControl(session, channel) != 0;
}

bool RequestTeachStatus(std::uint8_t session, std::uint8_t mode, std::uint8_t& position,
                        std::uint8_t& status) {
    return CCT_RequestTeachStatus(session, mode, &position, &status) != 0;
}

// `length` goes in as the buffer size and comes back as the reply size; a failed call, any size
// but 21, or a zero flag byte (no new coin) all give nullopt.
std::optional<MeasuredValues> ReadMeasurement(std::uint8_t session, bool flag) {
    std::uint8_t reply[kReplySize];
    std::uint32_t length = kReplySize;
    if (CCT_CustomReadMeasure(session, reply, &length, flag ? 1 : 0) == 0 ||
        length != kMeasurementSize || reply[0] == 0) {
        return std::nullopt;
    }
    MeasuredValues values{};
    for (std::size_t q = 0; q < values.size(); ++q) {
        // High byte first: bytes 0x01 0x2C at positions 1 and 2 give 300 for the first value.
        values[q] = static_cast<std::uint16_t>(reply[1 + 2 * q] << 8 | reply[2 + 2 * q]);
    }
    return values;
}

LinkStart CValidatorLink::Open(std::uint8_t portIndex) {
    // Releases any session this link already held before a new id overwrites session_.
    End();
    LinkStart start;
    std::uint8_t session = kNoSession;
    start.sessionOpen =
        CCT_StartSession(portIndex, kBaudIndex, kRetries, &session, kDeviceAddress) != 0;
    // The slot of a failed start stays taken until it is ended.
    session_ = session;
    if (start.sessionOpen) {
        start.baseYear = RequestBaseYear(session);
        // Without a base year, Identify is skipped and `identity` keeps its default, so Ok() is
        // false.
        if (start.baseYear) {
            start.identity = Identify(session, *start.baseYear);
        }
    }
    return start;
}

void CValidatorLink::End() {
    // Once: the id may be another session's after this.
    const std::uint8_t session = session_.exchange(kNoSession);
    if (session != kNoSession) {
        CCT_EndSession(session);
    }
}

bool CValidatorLink::Poll() const {
    return CCT_SimplePoll(session_) != 0;
}

bool CValidatorLink::Reset() const {
    return CCT_ResetDevice(session_) != 0;
}

bool CValidatorLink::StartTeach(std::uint8_t channel) const {
    return qv4hd::StartTeach(session_, channel);
}

bool CValidatorLink::TeachStatus(std::uint8_t mode, std::uint8_t& position,
                                 std::uint8_t& status) const {
    return RequestTeachStatus(session_, mode, position, status);
}

std::optional<MeasuredValues> CValidatorLink::ReadMeasurement(bool flag) const {
    return qv4hd::ReadMeasurement(session_, flag);
}

ChannelRead CValidatorLink::ReadChannel(std::uint8_t channel, ChannelRecord& record) const {
    return ReadChannelRecord(session_, channel, record);
}

bool WriteChannelRecord(std::uint8_t session, std::uint8_t channel, const ChannelRecord& record,
                        std::uint16_t baseYear, const Date& today, CUnitGuard& unit) {
    // Send leaves the record unsent when the guard refuses; on an unanswered upload the guard owes
    // a check before anything more goes out.
    const bool uploaded = unit.Send([&] { return UploadChannelRecord(session, channel, record); });
    if (uploaded) {
        // The stamp's own outcome is not returned: a failed stamp still reports the upload as
        // written.
        unit.Send([&] { return StampDatabaseVersion(session, baseYear, today); });
    }
    return uploaded;
}

bool CValidatorLink::WriteChannel(std::uint8_t channel, const ChannelRecord& record,
                                  std::uint16_t baseYear, const Date& today,
                                  CUnitGuard& unit) const {
    return WriteChannelRecord(session_, channel, record, baseYear, today, unit);
}

} // namespace qv4hd
