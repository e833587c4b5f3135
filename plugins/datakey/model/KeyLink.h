// Every exchange with the data key: the port it sits on, its frames and its operations. Each
// call runs on the wire and holds the port's lock for its whole transaction, so only workers
// (and the host's ping) make them, one at a time (the window's idle token sees to that). No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "protocol/HJKeyInfo.h"
#include "protocol/HJProtocol.h"

class CRS232Handler;

namespace tallivon {

class CHJProtocolManager;

// Device_Ping: a port of its own, the key information read once, the port given back on every
// path. 1 when a key answered, else 0.
int PingKey(std::uint8_t portIndex);

// What a download of the audit memory brought.
struct AuditDownload {
    enum class Status {
        NoAnswer, // the key did not answer the length request: absent, not empty
        Empty,    // the key answered that it holds no audit data
        Failed,   // the key announced data but the transfer broke off
        Read,     // `image` holds the whole audit memory
    };
    Status status = Status::NoAnswer;
    std::vector<std::uint8_t> image;
};

class CKeyLink {
public:
    // Reserves and opens port `portIndex` with the key's line settings (a few tries); nothing
    // when it cannot be opened (then the port is given back).
    static std::unique_ptr<CKeyLink> Open(std::uint8_t portIndex);
    // `port` is reserved and open; the link releases it when it goes.
    explicit CKeyLink(std::unique_ptr<CRS232Handler> port);
    ~CKeyLink();
    CKeyLink(const CKeyLink&) = delete;
    CKeyLink& operator=(const CKeyLink&) = delete;

    std::uint8_t PortIndex() const;

    // The key's serial number, operator code, date and key code; nothing when it did not
    // answer.
    std::optional<HJKeyInfo> ReadKeyInfo();
    // Writes serial number, operator code and key code; the key date passed in is the one
    // read, so the write does not change it. Confirmed when the key said it took them.
    WriteOutcome WriteKeySettings(const HJKeyInfo& settings);
    // Asks for the length, then for the image itself.
    AuditDownload DownloadAuditImage();
    // Erases every audit on the key: Confirmed when the key said it did.
    WriteOutcome EraseAuditData();
    // From now on every exchange fails at once (the window is closing): a worker in the middle
    // of one ends at its next exchange.
    void RefuseExchanges();

private:
    // After an exchange the key did not complete, the port is closed and opened once more
    // (with the key's line settings) before the next one: an adapter pulled out hangs its port
    // up for good, and a key plugged in again answers only on a port opened anew. The outcome
    // of that open shows in the exchange itself.
    void ReopenIfLastFailed();
    bool Note(bool completed);

    std::unique_ptr<CRS232Handler> port_;
    std::unique_ptr<CHJProtocol> protocol_;
    std::unique_ptr<CHJProtocolManager> manager_;
    bool reopenFirst_ = false;
};

} // namespace tallivon
