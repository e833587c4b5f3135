/*
 * Simulates a ccTalk slave on a pseudo-terminal device. Bytes from the device callback are cut
 * into frames by their length byte. Each frame is echoed according to the echo mode, then checked
 * for checksum, address and line speed, and passed through the gate and any planned line fault.
 * Decide then picks a reply, and the reply is delayed, possibly held, and sent. All settings and
 * recorded requests share one recursive mutex, and the condition variable ends pauses and holds on
 * Stop or ReleaseHeld. Start must run before any frame arrives.
 */
#include "cctalk_slave.h"

#include <algorithm>

namespace devsim::cctalk {
namespace {

// Bytes further apart than this start a new frame, as on a real bus.
constexpr auto kFrameGap = std::chrono::milliseconds(50);
// Destination, length, source, header and checksum surround the data: a length byte of 3 makes an
// 8-byte frame.
constexpr std::size_t kFrameOverhead = 5;

} // namespace

CcTalkSlave::CcTalkSlave(const PortsDirectory& ports, const std::string& comName,
                         std::uint8_t address)
    : device_(ports, comName), handlers_(StandardHandlers()) {
    model_.address = address;
}

CcTalkSlave::~CcTalkSlave() {
    // Stopping here wakes any pause or held reply before the members it waits on are destroyed.
    Stop();
}

void CcTalkSlave::Start() {
    device_.Start(
        [this](PtyDevice&, const std::uint8_t* data, std::size_t len) { OnBytes(data, len); });
}

void CcTalkSlave::Stop() {
    {
        std::lock_guard lock(mutex_);
        // The flag is raised and waiters woken before device_.Stop, so a frame parked in Pause or
        // in a held reply returns without sending; clearing it afterwards lets Start be called
        // again.
        stopping_ = true;
    }
    wake_.notify_all();
    device_.Stop();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

void CcTalkSlave::SetHandler(std::uint8_t header, Handler handler) {
    std::lock_guard lock(mutex_);
    if (handler) {
        // Erasing instead of storing an empty function lets Decide fall through to fallback_, or
        // to silence when there is none.
        handlers_[header] = std::move(handler);
    } else {
        handlers_.erase(header);
    }
}

void CcTalkSlave::SetFallback(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

void CcTalkSlave::SetRequestGate(std::function<bool(const Request&)> gate) {
    std::lock_guard lock(mutex_);
    gate_ = std::move(gate);
}

void CcTalkSlave::Script(std::uint8_t header, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    auto& queue = scripts_[header];
    // Appended, so replies from earlier calls that are not yet used come first.
    queue.insert(queue.end(), replies.begin(), replies.end());
}

void CcTalkSlave::ScriptAny(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    anyScript_.insert(anyScript_.end(), replies.begin(), replies.end());
}

void CcTalkSlave::SetEcho(Echo mode, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    echo_ = mode;
    echoBytes_ = bytes;
}

void CcTalkSlave::SetEchoDelay(std::uint32_t ms) {
    std::lock_guard lock(mutex_);
    echoDelayMs_ = ms;
}

void CcTalkSlave::SetReplyDelay(std::uint32_t ms) {
    std::lock_guard lock(mutex_);
    replyDelayMs_ = ms;
}

void CcTalkSlave::SetHeaderDelay(std::uint8_t header, std::uint32_t ms) {
    std::lock_guard lock(mutex_);
    headerDelays_[header] = ms;
}

void CcTalkSlave::SetCheckLineSpeed(bool on) {
    std::lock_guard lock(mutex_);
    checkLineSpeed_ = on;
}

std::vector<Request> CcTalkSlave::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t CcTalkSlave::RequestCount(std::uint8_t header) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const Request& r : requests_) {
        n += r.header == header ? 1 : 0;
    }
    return n;
}

void CcTalkSlave::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    // The overlap count is reset with the requests, so both describe the same span of traffic.
    overlapping_ = 0;
}

std::size_t CcTalkSlave::OverlappingRequests() const {
    std::lock_guard lock(mutex_);
    return overlapping_;
}

// Runs on the responder thread only; pending_ and lastByte_ are therefore touched without the
// mutex.
void CcTalkSlave::OnBytes(const std::uint8_t* data, std::size_t len) {
    const auto now = std::chrono::steady_clock::now();
    // A leftover partial frame older than the gap is dropped, so a broken frame cannot swallow the
    // next one.
    if (!pending_.empty() && now - lastByte_ > kFrameGap) {
        pending_.clear();
    }
    lastByte_ = now;
    pending_.insert(pending_.end(), data, data + len);
    // Two bytes are needed before the length byte can be read; then pending_[1] + 5 bytes make a
    // frame, e.g. 02 00 01 FE FF with length 0 is five bytes. Bytes after it stay in pending_ for
    // the next frame and for the overlap check in OnFrame.
    while (pending_.size() >= 2 && pending_.size() >= pending_[1] + kFrameOverhead) {
        const std::size_t n = pending_[1] + kFrameOverhead;
        std::vector<std::uint8_t> frame(pending_.begin(), pending_.begin() + n);
        pending_.erase(pending_.begin(), pending_.begin() + n);
        OnFrame(frame);
    }
}

void CcTalkSlave::SetInterceptor(std::function<bool(CcTalkSlave&, const Request&)> unanswered) {
    std::lock_guard lock(mutex_);
    interceptor_ = std::move(unanswered);
}

// Called from OnFrame with the mutex held. The order is: interceptor, the any-header script, the
// per-header script, the handler, the fallback, and finally silence. A script reply therefore
// overrides a handler only while its queue lasts.
Reply CcTalkSlave::Decide(const Request& request) {
    if (interceptor_ && interceptor_(*this, request)) {
        return Reply::Silence();
    }
    if (!anyScript_.empty()) {
        Reply r = std::move(anyScript_.front());
        anyScript_.pop_front();
        return r;
    }
    auto script = scripts_.find(request.header);
    if (script != scripts_.end() && !script->second.empty()) {
        Reply r = std::move(script->second.front());
        script->second.pop_front();
        return r;
    }
    auto handler = handlers_.find(request.header);
    if (handler == handlers_.end()) {
        return fallback_ ? fallback_(*this, request) : Reply::Silence();
    }
    return handler->second(*this, request);
}

void CcTalkSlave::LoseRequestAt(std::size_t nth, std::optional<std::uint8_t> header) {
    std::lock_guard lock(mutex_);
    // Fields are countdown, header, lose, lateMs, lateFrame and once; each setter replaces any
    // earlier fault, including a remembered late frame.
    fault_ = LineFault{nth, header, true, 0, {}};
}

void CcTalkSlave::DelayReplyAt(std::size_t nth, std::uint32_t lateMs,
                               std::optional<std::uint8_t> header) {
    std::lock_guard lock(mutex_);
    fault_ = LineFault{nth, header, false, lateMs, {}};
}

void CcTalkSlave::DelayOneReplyAt(std::size_t nth, std::uint32_t lateMs,
                                  std::optional<std::uint8_t> header) {
    std::lock_guard lock(mutex_);
    fault_ = LineFault{nth, header, false, lateMs, {}, true};
}

void CcTalkSlave::ClearLineFault() {
    std::lock_guard lock(mutex_);
    fault_ = LineFault{};
}

bool CcTalkSlave::LineFaultFor(const std::vector<std::uint8_t>& frame, std::uint32_t& delayMs) {
    // frame[3] is the header; without a fault header every heard request counts.
    const bool counted = !fault_.header || *fault_.header == frame[3];
    // The countdown drops only on counted frames and stops at 0, so the fault fires once. For
    // example, with DelayReplyAt(2, 300) the first request takes it to 1 and the second to 0.
    if (fault_.countdown != 0 && counted && --fault_.countdown == 0) {
        if (fault_.lose) {
            return true;
        }
        if (fault_.once) {
            delayMs += fault_.lateMs;
            return false;
        }
        // Remembering the whole frame makes this reply and every later byte-identical repeat come
        // late, via the check below.
        fault_.lateFrame = frame;
    }
    if (!fault_.lateFrame.empty() && frame == fault_.lateFrame) {
        delayMs += fault_.lateMs;
    }
    return false;
}

void CcTalkSlave::HoldReply(std::uint8_t header, std::size_t nth) {
    std::lock_guard lock(mutex_);
    holdHeader_ = header;
    // nth counts only requests with this header; held_ is cleared so ReplyHeld reports only the
    // coming hold.
    holdCountdown_ = nth;
    held_ = false;
}

bool CcTalkSlave::ReplyHeld() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void CcTalkSlave::ReleaseHeld() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        // Clearing the header also cancels a hold whose request has not come yet.
        holdHeader_.reset();
    }
    wake_.notify_all();
}

bool CcTalkSlave::Pause(std::uint32_t ms) {
    if (ms == 0) {
        return true;
    }
    std::unique_lock lock(mutex_);
    // wait_for with a predicate returns that predicate's value, so the result is true only when
    // the full time passed without Stop. A zero pause skips the lock.
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void CcTalkSlave::OnFrame(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> echo;
    std::vector<std::uint8_t> answer;
    std::uint32_t delayMs = 0;
    std::uint32_t echoDelayMs = 0;
    bool hold = false;
    {
        std::lock_guard lock(mutex_);
        // Settings are copied under the lock and the echo, pause and send happen after it is
        // released, so setters and queries are not blocked for the delays.
        echoDelayMs = echoDelayMs_;
        // The line echoes everything, whoever it is for.
        if (echo_ == Echo::Full) {
            echo = frame;
        } else if (echo_ == Echo::Corrupted) {
            for (std::uint8_t b : frame) {
                echo.push_back(static_cast<std::uint8_t>(~b));
            }
        } else if (echo_ == Echo::Partial) {
            echo.assign(frame.begin(), frame.begin() + std::min(echoBytes_, frame.size()));
        }
        // The requester's source byte becomes the default destination of the reply.
        const std::uint8_t replyTo = frame[2];
        const bool forMe = frame[0] == model_.address || frame[0] == kBroadcastAddress;
        const bool heard = !checkLineSpeed_ || device_.LineBaud() == kSlaveBauds[model_.baudIndex];
        if (ChecksumOk(frame) && forMe && heard) {
            // The data is everything between the header and the checksum byte.
            Request request{frame[0], frame[2], frame[3],
                            std::vector<std::uint8_t>(frame.begin() + 4, frame.end() - 1), frame};
            if (gate_ && !gate_(request)) {
                // Returning here drops the echo built above as well, so nothing at all is sent.
                return; // off the line: the frame went nowhere
            }
            std::uint32_t lateMs = 0;
            if (!LineFaultFor(frame, lateMs)) { // else lost on its way to the device
                requests_.push_back(request);
                // Handlers run with the mutex held and may change model_, so an address change
                // still answers from the old address.
                const std::uint8_t source = model_.address; // before a handler changes it
                Reply reply = Decide(request);
                // The countdown is decremented only for matching headers, and the hold starts when
                // it reaches zero.
                if (holdHeader_ == request.header && --holdCountdown_ == 0) {
                    holdHeader_.reset();
                    hold = held_ = true;
                }
                auto headerDelay = headerDelays_.find(request.header);
                // Example: a 20 ms reply delay, Reply::After(5), a 300 ms line-fault lateness and
                // a 10 ms header delay give 335 ms.
                delayMs = replyDelayMs_ + reply.delayMs + lateMs +
                          (headerDelay != headerDelays_.end() ? headerDelay->second : 0);
                // A Silence reply leaves answer empty, so nothing is sent after the echo.
                if (reply.kind == Reply::Kind::Raw) {
                    answer = reply.raw;
                } else if (reply.kind == Reply::Kind::Frame) {
                    answer = MakeFrame(reply.destination.value_or(replyTo),
                                       reply.source.value_or(source), reply.header, reply.data);
                }
            }
        }
    }
    if (!echo.empty()) {
        // A Stop during the echo pause suppresses both the echo and the reply.
        if (!Pause(echoDelayMs)) {
            return;
        }
        device_.SendRaw(echo.data(), echo.size());
    }
    if (hold) {
        std::unique_lock lock(mutex_);
        // Waiting outside OnFrame's first lock lets tests call ReleaseHeld and queries meanwhile.
        wake_.wait(lock, [this] { return !held_ || stopping_; });
        if (stopping_) {
            return;
        }
    }
    // A Stop during the reply pause makes Pause false and drops the reply.
    if (!answer.empty() && Pause(delayMs)) {
        // Bytes after this frame, read with it or still on the line, came while its reply was
        // owed.
        if (!pending_.empty() || device_.HostBytesWaiting()) {
            std::lock_guard lock(mutex_);
            ++overlapping_;
        }
        device_.Send(answer);
    }
}

} // namespace devsim::cctalk
