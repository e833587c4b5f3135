// Every exchange with the data key: the port it sits on, its frames and its operations. Each
// call runs on the wire and holds the port's lock for its whole transaction, so only workers
// (and the host's ping) make them, one at a time (the window's idle token sees to that). No Qt.
#pragma once

#include <cstdint>
#include <functional>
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

// Which key a command found in the reader, against the key it was asked for (by serial
// number: the key the window showed when the user asked).
struct KeyCheck {
    enum class Status {
        Asked,    // the key asked for answered
        Other,    // another key answered: `found` holds it
        NoAnswer, // no key answered: pulled out, or the line is silent
    };
    Status status = Status::NoAnswer;
    HJKeyInfo found;
};

// What a write asked for one key came to.
struct KeyWrite {
    // Asked: every frame went to the key asked for. Otherwise the check before a frame found
    // another key or none, and neither that frame nor any after it was sent.
    KeyCheck key;
    // What the frames sent came to: NotSent when the check before the first one stopped it.
    WriteOutcome outcome = WriteOutcome::NotSent;
};

// What a download of the audit memory brought.
struct AuditDownload {
    enum class Status {
        NoAnswer, // no key answered: absent, not empty
        OtherKey, // another key answered (`key` holds it): nothing was read
        Empty,    // the key answered that it holds no audit data
        Failed,   // the key announced data but the transfer broke off
        KeyLeft,  // the key asked for was not in the reader after the transfer: nothing kept
        Read,     // `image` holds the whole audit memory
    };
    Status status = Status::NoAnswer;
    std::vector<std::uint8_t> image;
    // The key whose audit memory it is (Empty, Read), or the other key found (OtherKey).
    HJKeyInfo key;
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

    // The commands below are asked for the key of serial number `asked`: each reads which key
    // is in the reader first and goes on only with that one, holding the port all along. A
    // write checks the key again before each frame it sends again, so a key put in after the
    // first frame receives nothing.
    //
    // Writes serial number, operator code and key code; the key date passed in is the one
    // read, so the write does not change it. Confirmed when the key said it took them.
    KeyWrite WriteKeySettings(std::uint32_t asked, const HJKeyInfo& settings);
    // Asks for the length, then for the image itself; then the key is read once more, so that
    // an image is only ever the asked key's.
    AuditDownload DownloadAuditImage(std::uint32_t asked);
    // Erases every audit on the key: Confirmed when the key said it did.
    KeyWrite EraseAuditData(std::uint32_t asked);
    // From now on every exchange fails at once (the window is closing): a worker in the middle
    // of one ends at its next exchange.
    void RefuseExchanges();
    // Once no exchange runs any more: every exchange is refused and the port is given back (it
    // closes), once; the link stays for what still looks at it.
    void ClosePort();

private:
    // After an exchange the key did not complete, the port is closed and opened once more
    // (with the key's line settings) before the next one: an adapter pulled out hangs its port
    // up for good, and a key plugged in again answers only on a port opened anew. The outcome
    // of that open shows in the exchange itself.
    void ReopenIfLastFailed();
    bool Note(bool completed);
    // Reads which key is in the reader (the caller holds the port).
    KeyCheck CheckKey(std::uint32_t asked);
    // Runs `write` for the key `asked`, under the port's lock, after a check; `write` hands
    // its frame layer the check to make before each frame sent again.
    KeyWrite WriteChecked(std::uint32_t asked,
                          const std::function<WriteOutcome(const std::function<bool()>&)>& write);

    std::unique_ptr<CRS232Handler> port_;
    std::unique_ptr<CHJProtocol> protocol_;
    std::unique_ptr<CHJProtocolManager> manager_;
    bool reopenFirst_ = false;
    bool portClosed_ = false;
};

} // namespace tallivon
