// The interface's ccTalk exchanges through the Serilon library: finding it on a port, its
// product code, and reading and writing its configuration block. Every call runs on the wire,
// so only workers (and the host's ping) make them. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ConfigBlock.h"

namespace tq3mdb {

// The interface's ccTalk line: 9600 baud (index 0), 3 attempts per command, address 2.
inline constexpr std::uint8_t kBaudIndex = 0;
inline constexpr std::uint8_t kRetries = 3;
inline constexpr std::uint8_t kAddress = 2;
// What a failed start writes as the session id when no slot was free; it names no session.
inline constexpr std::uint8_t kNoSession = 255;

// True for the product code of an interface: exactly 15 characters beginning "MDB INT REV ".
bool IsInterfaceProductCode(const std::string& code);

// Device_Ping: a session of its own on the port, the product code asked once, the session
// ended on every path. 1 when an interface answered, else 0.
int PingInterface(std::uint8_t portIndex);

// Starts the window's session on the port. `session` receives the id the library handed
// out, also on failure (a failed start still holds its slot until EndSession).
bool StartSession(std::uint8_t portIndex, std::uint8_t& session);
void EndSession(std::uint8_t session);

// The product code, asked first for its length and then into a buffer of that length.
std::optional<std::string> ReadProductCode(std::uint8_t session);

bool SimplePoll(std::uint8_t session);

// The block in device order; nothing when the call failed or the reply was not 42 bytes.
std::optional<DeviceImage> ReadConfiguration(std::uint8_t session);

// Sends the write data of `block` (see WriteData).
bool WriteConfiguration(std::uint8_t session, const TQ3ConfigBlock& block);

// How a write meant for one interface ended.
struct UnitWrite {
    // The interface the block was for: the one named, else the first one found on the line.
    std::optional<std::uint32_t> forUnit;
    // The serial number of the interface on the line, read last before a send or after the
    // write ended; nothing when it could not be read.
    std::optional<std::uint32_t> onLine;
    // A send of the block got no confirmation: the interface it was for may hold it.
    bool unconfirmed = false;
    bool written = false; // the interface took the block
};

// Another interface may have been put in since the window identified the one `block` is for
// (`forSerial`; the one on the line when nothing): which one is on the line is read before
// the first send and again before each repeat of a send that was not confirmed, and the block
// goes only to that one, with its own serial number. Another interface, or none, ends the
// write there.
UnitWrite WriteConfigurationTo(std::uint8_t session, TQ3ConfigBlock block,
                               std::optional<std::uint32_t> forSerial);

} // namespace tq3mdb
