// One reader on one serial port: the port handler, the transport of the reader's protocol and
// the protocol manager bound to both, plus the bus token that lets one sequence of operations
// run without the poll cycle's requests coming in between. The entry makes a session for the
// port it took; the window and its workers use it. No Qt.
#pragma once

#include <cstdint>
#include <memory>

#include "pluginsupport/BusToken.h"
#include "pluginsupport/FwUpdateProfile.h"

class CRS232Handler;

namespace tolvane {

class CModBus;
class CProtocolManager;
class CVGLegacy;

// Line settings of a reader's port (8 data bits, no parity, 1 stop bit), by protocol.
inline constexpr pluginsupport::FwPortSetup kModBusReaderPort{4, 1, 0, 50};     // 115200 baud
inline constexpr pluginsupport::FwPortSetup kLegacyReaderPort{0, 100, 10, 100}; // 9600 baud
const pluginsupport::FwPortSetup& ReaderPortSetup(std::uint8_t deviceKind);

class CReaderSession;

// How taking a reader's port for a window ended.
enum class SessionOpen { Opened, Busy, CannotOpen };
struct OpenedSession {
    SessionOpen status = SessionOpen::CannotOpen;
    std::unique_ptr<CReaderSession> session; // set when opened
};

class CReaderSession {
public:
    // Reserves the port `portIndex` (0 is COM1), sets it up for `deviceKind` and opens it, with
    // the usual attempts; the session then owns it. A busy port is not opened; a port that does
    // not open is given back.
    static OpenedSession Open(std::uint8_t deviceKind, std::uint8_t portIndex);

    // A session on a port it owns from now on (released when the session goes).
    CReaderSession(std::uint8_t deviceKind, std::unique_ptr<CRS232Handler> port);
    // A session on a port that stays the caller's (a ping's short look at the reader).
    CReaderSession(std::uint8_t deviceKind, CRS232Handler& port);
    ~CReaderSession();
    CReaderSession(const CReaderSession&) = delete;
    CReaderSession& operator=(const CReaderSession&) = delete;

    // 1 for a ModBus reader, 0 for a legacy one, whatever the kind passed in was.
    std::uint8_t DeviceKind() const { return deviceKind_; }
    CProtocolManager& Manager() { return *manager_; }
    CRS232Handler& Port() { return port_; }
    // The port's COM number (COM3 is 3).
    int PortNumber() const;
    // From now on every request on the port fails at once (the window is closing).
    void RefuseExchanges();
    // Once no exchange runs any more: a port the session owns refuses every request and is
    // given back (it closes), once; the session itself stays for what still looks at it.
    void ClosePort();
    pluginsupport::CBusToken& Token() { return token_; }

private:
    void Bind();

    const std::uint8_t deviceKind_;
    std::unique_ptr<CRS232Handler> ownedPort_;
    bool portClosed_ = false;
    CRS232Handler& port_;
    // The transport of the reader's protocol (the other stays empty).
    std::unique_ptr<CModBus> modbus_;
    std::unique_ptr<CVGLegacy> legacy_;
    std::unique_ptr<CProtocolManager> manager_;
    pluginsupport::CBusToken token_;
};

} // namespace tolvane
