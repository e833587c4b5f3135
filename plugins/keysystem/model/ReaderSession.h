// One reader on one serial port: the port handler, the transport of the reader's protocol and
// the protocol manager bound to both, plus the bus token that lets one sequence of operations
// run without the poll cycle's requests coming in between. The entry makes a session for the
// port it took; the window and its workers use it. No Qt.
#pragma once

#include <cstdint>
#include <memory>

#include "pluginsupport/BusToken.h"

class CRS232Handler;

namespace tolvane {

class CModBus;
class CProtocolManager;
class CVGLegacy;

class CReaderSession {
public:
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
    pluginsupport::CBusToken& Token() { return token_; }

private:
    void Bind();

    const std::uint8_t deviceKind_;
    std::unique_ptr<CRS232Handler> ownedPort_;
    CRS232Handler& port_;
    // The transport of the reader's protocol (the other stays empty).
    std::unique_ptr<CModBus> modbus_;
    std::unique_ptr<CVGLegacy> legacy_;
    std::unique_ptr<CProtocolManager> manager_;
    pluginsupport::CBusToken token_;
};

} // namespace tolvane
