// A ccTalk slave's replies, through Serilon's exports and transactions: the echo of each
// request comes back, then the input as the reply, filled out to the length its own header
// announces so every read ends at once. The library's sources are built into this program and
// its session runs over a line that answers at once, without a serial device or a thread.
#include "cct_serial_port.h"
#include "serial_line.h"
#include "session.h"
#include "session_table.h"

#include <serilon/Serilon.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

// The frame the reads ask for: a head of two bytes (destination, data length), then data
// length + 3 bytes (source, header, data, checksum). Missing bytes are filled with 0.
std::vector<std::uint8_t> WholeReply(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> reply(data, data + std::min<std::size_t>(size, 2));
    reply.resize(2, 0);
    const std::size_t rest = std::size_t{reply[1]} + 3;
    const std::size_t have = size > 2 ? std::min(size - 2, rest) : 0;
    reply.insert(reply.end(), data + 2, data + 2 + have);
    reply.resize(2 + rest, 0);
    return reply;
}

// A single-wire line with one slave: each complete request written is echoed and answered
// by `reply`. A read takes what is queued and never waits (a time-out is a short read).
class ScriptedLine final : public serilon::SerialLine {
public:
    // `late`: each reply comes only after a read that found less than it asked for (the
    // reply time-out ran out), as a reply later than the time-out does.
    void Begin(std::vector<std::uint8_t> reply, bool late) {
        reply_ = std::move(reply);
        late_ = late;
        written_.clear();
        answered_ = 0;
        queued_.clear();
        owed_.clear();
    }

    bool Open(const std::string&, std::uint32_t, const platform::SerialTimeouts&) override {
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool SetTimeouts(const platform::SerialTimeouts&) override { return true; }
    bool Write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) override {
        written_.insert(written_.end(), data, data + count);
        written = count;
        while (written_.size() - answered_ >= 2 &&
               written_.size() - answered_ >= std::size_t{written_[answered_ + 1]} + 5) {
            const std::size_t n = std::size_t{written_[answered_ + 1]} + 5;
            queued_.insert(queued_.end(), written_.begin() + answered_,
                           written_.begin() + answered_ + n);
            std::deque<std::uint8_t>& to = late_ ? owed_ : queued_;
            to.insert(to.end(), reply_.begin(), reply_.end());
            answered_ += n;
        }
        return true;
    }
    bool WaitTransmitted(std::uint32_t) override { return true; }
    bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override {
        got = static_cast<std::uint32_t>(std::min<std::size_t>(count, queued_.size()));
        std::copy_n(queued_.begin(), got, buffer);
        queued_.erase(queued_.begin(), queued_.begin() + got);
        if (got < count) {
            queued_.insert(queued_.end(), owed_.begin(), owed_.end());
            owed_.clear();
        }
        return true;
    }
    bool DrainUntilSilent(std::uint32_t, std::uint32_t, std::uint32_t& discarded) override {
        discarded = static_cast<std::uint32_t>(queued_.size());
        queued_.clear();
        return true;
    }
    void ExpectLateReply(std::uint32_t) override {}
    bool DrainLateReply() override {
        queued_.clear();
        return true;
    }
    bool DropQueued() override {
        queued_.clear();
        return true;
    }

private:
    bool open_ = false;
    std::vector<std::uint8_t> reply_;
    std::vector<std::uint8_t> written_;
    std::size_t answered_ = 0;
    std::deque<std::uint8_t> queued_;
    bool late_ = false;
    std::deque<std::uint8_t> owed_; // replies still on their way
};

struct Line {
    ScriptedLine* line = nullptr;
    std::uint8_t session = 0xFF;
    Line() {
        auto record = std::make_shared<serilon::CCTSession>(2, 0, 0);
        auto scripted = std::make_unique<ScriptedLine>();
        line = scripted.get();
        record->port.UseLine(std::move(scripted));
        const auto slot = serilon::SessionTable::Instance().Take(record);
        if (!slot || !record->port.Open()) {
            std::abort();
        }
        session = *slot;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Line* line = new Line;
    if (size < 1) {
        return 0;
    }
    // Replies late, and the session waiting for them after its last attempt, or on time.
    const bool late = data[0] / 18 % 2 != 0;
    line->line->Begin(WholeReply(data + 1, size - 1), late);
    const std::uint8_t s = line->session;
    // Up to three attempts, so a refused or out-of-step reply also runs the retry path.
    (void)CCT_ChangeRetries(s, static_cast<std::uint8_t>(1 + data[0] / 6 % 3));
    (void)CCT_ChangeLateReplyWait(s, late ? 1 : 0);
    switch (data[0] % 6) {
    case 0: {
        std::uint32_t serial = 0;
        (void)CCT_RequestSerialNumber(s, &serial);
        break;
    }
    case 1:
        (void)CCT_SimplePoll(s);
        break;
    case 2: {
        std::uint8_t buffer[255];
        std::uint32_t length = 0;
        if (CCT_ReadBufferedCredit(s, buffer, &length) == 1 && length > 255) {
            std::abort();
        }
        break;
    }
    case 3: {
        std::uint32_t length = 0;
        (void)CCT_ReadInputLines(s, nullptr, &length); // asks for the length only
        break;
    }
    default: {
        std::uint8_t code = 0;
        (void)CCT_RequestStatus(s, &code);
        break;
    }
    }
    return 0;
}
