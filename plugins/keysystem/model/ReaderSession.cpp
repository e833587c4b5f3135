/*
 * Opens and owns a reader's port and protocol objects. Open reserves the port, applies the line
 * settings of the reader's protocol, opens it with retries, and hands it to a session that owns
 * it. Either constructor turns the device kind into ModBus or legacy, then Bind builds the
 * matching transport and manager on the port. The destructor drops the manager before closing the
 * port, and ClosePort acts only once and only on a port the session owns.
 */
#include "model/ReaderSession.h"

#include <utility>

#include "model/ReaderInfo.h"
#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"
#include "protocol/VGLegacy.h"
#include "protocol/VGLegacyManagerTL.h"

namespace tolvane {

const pluginsupport::FwPortSetup& ReaderPortSetup(std::uint8_t deviceKind) {
    return IsModBus(deviceKind) ? kModBusReaderPort : kLegacyReaderPort;
}

OpenedSession CReaderSession::Open(std::uint8_t deviceKind, std::uint8_t portIndex) {
    OpenedSession opened;
    auto port = std::make_unique<CRS232Handler>();
    port->SetPortIndex(portIndex);
    if (!port->Reserve()) {
        opened.status = SessionOpen::Busy;
        return opened;
    }
    pluginsupport::ApplyPortSetup(*port, ReaderPortSetup(deviceKind));
    // A port that reserved but would not open is released, so a failed open does not leave it
    // held.
    if (!pluginsupport::OpenWithRetries(*port)) {
        port->Release();
        opened.status = SessionOpen::CannotOpen;
        return opened;
    }
    opened.status = SessionOpen::Opened;
    opened.session = std::make_unique<CReaderSession>(deviceKind, std::move(port));
    return opened;
}

// port_ may be bound to *ownedPort_ here because ownedPort_ is declared before port_, so it is
// initialized first.
CReaderSession::CReaderSession(std::uint8_t deviceKind, std::unique_ptr<CRS232Handler> port)
    : deviceKind_(IsModBus(deviceKind) ? kDeviceModBus : kDeviceLegacy),
      ownedPort_(std::move(port)), port_(*ownedPort_) {
    Bind();
}

CReaderSession::CReaderSession(std::uint8_t deviceKind, CRS232Handler& port)
    : deviceKind_(IsModBus(deviceKind) ? kDeviceModBus : kDeviceLegacy), port_(port) {
    Bind();
}

// The manager, given &port_ in Bind, goes first so that nothing bound to the port outlives its
// release.
CReaderSession::~CReaderSession() {
    manager_.reset();
    ClosePort();
}

void CReaderSession::ClosePort() {
    // std::exchange returns the old flag and sets it, so a second call returns here; a borrowed
    // port (ownedPort_ empty) is never refused or released by the session.
    if (!ownedPort_ || std::exchange(portClosed_, true)) {
        return;
    }
    ownedPort_->RefuseExchanges();
    ownedPort_->Release();
}

// portIndex counts from 0, so index 2 gives COM3.
int CReaderSession::PortNumber() const {
    return port_.portIndex + 1;
}

void CReaderSession::RefuseExchanges() {
    port_.RefuseExchanges();
}

void CReaderSession::Bind() {
    // Each manager is bound to the transport of its own protocol, by type.
    if (IsModBus(deviceKind_)) {
        modbus_ = std::make_unique<CModBus>();
        auto manager = std::make_unique<CModBusManager>();
        manager->Init(modbus_.get(), &port_);
        manager_ = std::move(manager);
    } else {
        legacy_ = std::make_unique<CVGLegacy>();
        auto manager = std::make_unique<CVGLegacyManagerTL>();
        manager->Init(legacy_.get(), &port_);
        manager_ = std::move(manager);
    }
}

} // namespace tolvane
