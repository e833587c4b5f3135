#include "model/KeyLink.h"

#include <mutex>

#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/FrameBytes.h"
#include "protocol/HJProtocol.h"
#include "protocol/HJProtocolManager.h"
#include "protocol/KeyPort.h"

namespace tallivon {

int PingKey(std::uint8_t portIndex) {
    CRS232Handler port;
    ConfigureKeyPort(port, portIndex);
    const pluginsupport::CReservedPort reserved(port);
    if (!reserved.Held() || !pluginsupport::OpenWithRetries(port)) {
        return 0;
    }
    CHJProtocol protocol(port);
    CHJProtocolManager manager(port, protocol);
    HJKeyInfo info;
    return manager.ReadKeyInfo(info) ? 1 : 0;
}

std::unique_ptr<CKeyLink> CKeyLink::Open(std::uint8_t portIndex) {
    // A handler of this link's own: a port another window holds is found busy when opened.
    auto port = std::make_unique<CRS232Handler>();
    ConfigureKeyPort(*port, portIndex);
    port->Reserve();
    if (!pluginsupport::OpenWithRetries(*port)) {
        port->Release();
        return nullptr;
    }
    return std::make_unique<CKeyLink>(std::move(port));
}

CKeyLink::CKeyLink(std::unique_ptr<CRS232Handler> port)
    : port_(std::move(port)), protocol_(std::make_unique<CHJProtocol>(*port_)),
      manager_(std::make_unique<CHJProtocolManager>(*port_, *protocol_)) {}

CKeyLink::~CKeyLink() {
    manager_.reset();
    protocol_.reset();
    port_->Release();
}

std::uint8_t CKeyLink::PortIndex() const {
    return static_cast<std::uint8_t>(port_->portIndex);
}

void CKeyLink::RefuseExchanges() {
    port_->RefuseExchanges();
}

void CKeyLink::ReopenIfLastFailed() {
    if (!reopenFirst_) {
        return;
    }
    reopenFirst_ = false;
    port_->Release();
    port_->Reserve();
    ConfigureKeyPort(*port_, port_->portIndex);
    port_->Open();
}

bool CKeyLink::Note(bool completed) {
    reopenFirst_ = !completed;
    return completed;
}

std::optional<HJKeyInfo> CKeyLink::ReadKeyInfo() {
    ReopenIfLastFailed();
    HJKeyInfo info;
    if (!Note(manager_->ReadKeyInfo(info))) {
        return std::nullopt;
    }
    return info;
}

WriteOutcome CKeyLink::WriteKeySettings(const HJKeyInfo& settings) {
    ReopenIfLastFailed();
    const WriteOutcome outcome = manager_->WriteKeySettings(
        settings.serialNumber, settings.operatorCode, settings.keyDate, settings.keyCode);
    Note(outcome == WriteOutcome::Confirmed);
    return outcome;
}

AuditDownload CKeyLink::DownloadAuditImage() {
    ReopenIfLastFailed();
    AuditDownload result;
    std::uint32_t length = 0;
    if (!Note(manager_->ReadAuditImageLength(length))) {
        result.status = AuditDownload::Status::NoAnswer;
        return result;
    }
    if (length == 0) {
        result.status = AuditDownload::Status::Empty;
        return result;
    }
    // Room for one byte more than announced; the image is cut to what arrived.
    result.image.assign(static_cast<std::size_t>(length) + 1, 0);
    std::uint32_t got = 0;
    if (!Note(manager_->ReadAuditImage(result.image.data(), length + 1, got))) {
        result.image.clear();
        result.status = AuditDownload::Status::Failed;
        return result;
    }
    result.image.resize(got);
    result.status = AuditDownload::Status::Read;
    return result;
}

WriteOutcome CKeyLink::EraseAuditData() {
    ReopenIfLastFailed();
    std::lock_guard<platform::CCriticalSection> hold(port_->lock);
    const WriteOutcome outcome =
        protocol_->WriteCommand(kEraseAuditData, nullptr, 0, kEraseParameter);
    Note(outcome == WriteOutcome::Confirmed);
    return outcome;
}

} // namespace tallivon
