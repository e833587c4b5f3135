#include "model/KeyLink.h"

#include <mutex>
#include <utility>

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
    ClosePort();
}

std::uint8_t CKeyLink::PortIndex() const {
    return static_cast<std::uint8_t>(port_->portIndex);
}

void CKeyLink::RefuseExchanges() {
    port_->RefuseExchanges();
}

void CKeyLink::ClosePort() {
    if (std::exchange(portClosed_, true)) {
        return;
    }
    port_->RefuseExchanges();
    port_->Release();
}

void CKeyLink::ReopenIfLastFailed() {
    if (!reopenFirst_ || portClosed_) {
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

KeyCheck CKeyLink::CheckKey(std::uint32_t asked) {
    KeyCheck check;
    HJKeyInfo info;
    if (manager_->ReadKeyInfo(info)) {
        check.found = info;
        check.status =
            info.serialNumber == asked ? KeyCheck::Status::Asked : KeyCheck::Status::Other;
    }
    return check;
}

KeyWrite
CKeyLink::WriteChecked(std::uint32_t asked,
                       const std::function<WriteOutcome(const std::function<bool()>&)>& write) {
    ReopenIfLastFailed();
    // One transaction from the check to the last frame: nothing else reaches the key between.
    std::lock_guard<platform::CCriticalSection> hold(port_->lock);
    KeyWrite result;
    result.key = CheckKey(asked);
    if (!Note(result.key.status != KeyCheck::Status::NoAnswer) ||
        result.key.status != KeyCheck::Status::Asked) {
        return result;
    }
    // A frame goes out again only when its answer was missing or unclear: the key may have
    // been pulled out meanwhile, and another put in.
    const auto stillAsked = [&] {
        result.key = CheckKey(asked);
        return result.key.status == KeyCheck::Status::Asked;
    };
    result.outcome = write(stillAsked);
    Note(result.outcome == WriteOutcome::Confirmed);
    return result;
}

KeyWrite CKeyLink::WriteKeySettings(std::uint32_t asked, const HJKeyInfo& settings) {
    return WriteChecked(asked, [&](const std::function<bool()>& mayResend) {
        return manager_->WriteKeySettings(settings.serialNumber, settings.operatorCode,
                                          settings.keyDate, settings.keyCode, mayResend);
    });
}

AuditDownload CKeyLink::DownloadAuditImage(std::uint32_t asked) {
    ReopenIfLastFailed();
    std::lock_guard<platform::CCriticalSection> hold(port_->lock);
    AuditDownload result;
    const KeyCheck before = CheckKey(asked);
    if (!Note(before.status != KeyCheck::Status::NoAnswer)) {
        result.status = AuditDownload::Status::NoAnswer;
        return result;
    }
    result.key = before.found;
    if (before.status != KeyCheck::Status::Asked) {
        result.status = AuditDownload::Status::OtherKey;
        return result;
    }
    std::uint32_t length = 0;
    if (!Note(manager_->ReadAuditImageLength(length))) {
        result.status = AuditDownload::Status::NoAnswer;
        return result;
    }
    if (length != 0) {
        // Room for one byte more than announced; the image is cut to what arrived.
        result.image.assign(static_cast<std::size_t>(length) + 1, 0);
        std::uint32_t got = 0;
        if (!Note(manager_->ReadAuditImage(result.image.data(), length + 1, got))) {
            result.image.clear();
            result.status = AuditDownload::Status::Failed;
            return result;
        }
        result.image.resize(got);
    }
    // A key swapped during the transfer may have sent some of it, or all: what was read is
    // the asked key's only when that key is still the one in the reader.
    const KeyCheck after = CheckKey(asked);
    Note(after.status != KeyCheck::Status::NoAnswer);
    if (after.status != KeyCheck::Status::Asked) {
        result.image.clear();
        result.status = AuditDownload::Status::KeyLeft;
        return result;
    }
    result.status = length == 0 ? AuditDownload::Status::Empty : AuditDownload::Status::Read;
    return result;
}

KeyWrite CKeyLink::EraseAuditData(std::uint32_t asked) {
    return WriteChecked(asked, [&](const std::function<bool()>& mayResend) {
        return protocol_->WriteCommand(kEraseAuditData, nullptr, 0, kEraseParameter, mayResend);
    });
}

} // namespace tallivon
