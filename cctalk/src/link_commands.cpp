// The two commands that change the session itself: the line speed and the slave address.
#include "command_runner.h"

#include <platform/sync.h>
#include <serilon/Serilon.h>

namespace {

constexpr std::uint8_t kChangeSpeedHeader = 97;
constexpr std::uint8_t kAddressChangeHeader = 251;
constexpr std::uint32_t kReopenPauseMs = 50; // lets the slave switch after its acknowledge

bool Send(serilon::CCTSession& session, std::uint8_t header, const std::uint8_t& value) {
    serilon::Reply reply;
    return serilon::CctTransact(session, std::span(&value, 1), header,
                                serilon::ReplyTimeoutFor(header), reply);
}

} // namespace

int CCT_ChangeComSpeed(std::uint8_t session, std::uint8_t* baudIndex) {
    if (baudIndex == nullptr || *baudIndex >= serilon::kBaudIndexCount) {
        return 0;
    }
    return serilon::WithLockedSession(session, [&](serilon::CCTSession& s) {
        const std::uint8_t index = *baudIndex;
        if (!Send(s, kChangeSpeedHeader, index)) {
            return 0;
        }
        // The slave has acknowledged at the old speed and now listens at the new one.
        s.port.Close();
        platform::Sleep(kReopenPauseMs);
        s.port.baudIndex = index;
        if (!s.port.Open()) {
            *baudIndex = 0; // the port stays closed until the session ends
            return 0;
        }
        return 1;
    });
}

int CCT_AddressChange(std::uint8_t session, std::uint8_t newAddress) {
    return serilon::WithLockedSession(session, [&](serilon::CCTSession& s) {
        if (!Send(s, kAddressChangeHeader, newAddress)) {
            return 0;
        }
        s.destAddress = newAddress;
        return 1;
    });
}
