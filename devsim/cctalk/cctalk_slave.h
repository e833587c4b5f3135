// A simulated ccTalk slave on a pseudo-terminal: it echoes what the master sends (as the
// single-wire bus does), answers frames addressed to it from a table of handlers per
// header, and can be scripted per header with NAK, BUSY, silence, delays, wrong
// destinations or raw bytes. Device simulators of other ccTalk products extend the table.
#pragma once

#include "cctalk_model.h"
#include "cctalk_wire.h"

#include <harness/pty_device.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devsim::cctalk {

// Echo of every frame on the line: all of it, none, its first bytes, or all of it with
// every byte inverted (a disturbed line).
enum class Echo { Full, Off, Partial, Corrupted };

class CcTalkSlave {
public:
    CcTalkSlave(const PortsDirectory& ports, const std::string& comName, std::uint8_t address = 2);
    ~CcTalkSlave();
    CcTalkSlave(const CcTalkSlave&) = delete;
    CcTalkSlave& operator=(const CcTalkSlave&) = delete;

    void Start();
    void Stop();

    PtyDevice& Device() { return device_; }
    // The model; lock Mutex() around changes while the slave runs. Handlers run with it held.
    SlaveModel& Model() { return model_; }
    std::recursive_mutex& Mutex() { return mutex_; }

    // Replaces the handler of one header (an empty handler makes the header unanswered).
    void SetHandler(std::uint8_t header, Handler handler);
    // Handler for every header that has none of its own (none: such headers go unanswered).
    void SetFallback(Handler handler);
    // Runs first for every request the slave heard (past the gate: it is recorded), with
    // Mutex() held; a request it returns true for goes unanswered (no script or handler sees
    // it), as a device whose reply is lost. A device simulator uses it to count the exchanges
    // and change what is on the line at one of them.
    void SetInterceptor(std::function<bool(CcTalkSlave&, const Request&)> unanswered);
    // Asked first about every request addressed to the slave (the slave's mutex held): false
    // and the request never reached it, as when the device is pulled off the line: nothing
    // is recorded or answered, not even echoed. Empty: every request is heard.
    void SetRequestGate(std::function<bool(const Request&)> gate);
    // Replies used, in order, for the next requests with `header`, before its handler.
    void Script(std::uint8_t header, std::vector<Reply> replies);
    // Replies used, in order, for the next requests whatever their header.
    void ScriptAny(std::vector<Reply> replies);

    // `bytes` counts for Echo::Partial only.
    void SetEcho(Echo mode, std::size_t bytes = 0);
    // Pause before the echo (the reply follows it), as a slow interface or a host that was
    // not scheduled in time would make it.
    void SetEchoDelay(std::uint32_t ms);
    // Pause before every reply, and an extra pause before replies to one header.
    void SetReplyDelay(std::uint32_t ms);
    void SetHeaderDelay(std::uint8_t header, std::uint32_t ms);
    // Answer only while the host's line runs at the slave's speed (as a real UART would).
    void SetCheckLineSpeed(bool on);
    // Holds the reply to the `nth` request with `header` from now on (1: the next one), after
    // its handler has run and its echo has gone, until ReleaseHeld or Stop: the master waits
    // on that exchange meanwhile, so a test can act while it is on the line.
    void HoldReply(std::uint8_t header, std::size_t nth = 1);
    // True once the held request has come and its reply waits.
    bool ReplyHeld() const;
    void ReleaseHeld();

    // A faulty line, timed by the requests the slave hears from now on (1: the next one; with
    // `header`, the nth with that header): the `nth` request never reaches the device (the line
    // still echoes it; nothing is carried out or answered), or the device carries out the `nth`
    // and answers it `lateMs` later than usual, and the same for every repeat of that very
    // request (a command it takes long over).
    void LoseRequestAt(std::size_t nth, std::optional<std::uint8_t> header = std::nullopt);
    void DelayReplyAt(std::size_t nth, std::uint32_t lateMs,
                      std::optional<std::uint8_t> header = std::nullopt);
    // As DelayReplyAt, but only the reply to the `nth` request comes late: a repeat of it is
    // answered as usual (a device held up once).
    void DelayOneReplyAt(std::size_t nth, std::uint32_t lateMs,
                         std::optional<std::uint8_t> header = std::nullopt);
    // A sound line again.
    void ClearLineFault();

    // Requests that reached the slave (checksum good, addressed to it or broadcast).
    std::vector<Request> Requests() const;
    std::size_t RequestCount(std::uint8_t header) const;
    void ClearRequests();
    // Requests the host began to send before the reply to the one before had gone: a master
    // waits for each reply, so anything here is two exchanges on the line at once.
    std::size_t OverlappingRequests() const;

private:
    void OnBytes(const std::uint8_t* data, std::size_t len);
    void OnFrame(const std::vector<std::uint8_t>& frame);
    Reply Decide(const Request& request);
    // False when the slave stopped during the pause.
    bool Pause(std::uint32_t ms);

    PtyDevice device_;
    mutable std::recursive_mutex mutex_;
    SlaveModel model_;
    std::map<std::uint8_t, Handler> handlers_;
    Handler fallback_;
    std::function<bool(CcTalkSlave&, const Request&)> interceptor_;
    std::function<bool(const Request&)> gate_;
    std::map<std::uint8_t, std::deque<Reply>> scripts_;
    std::deque<Reply> anyScript_;
    Echo echo_ = Echo::Full;
    std::size_t echoBytes_ = 0;
    std::uint32_t echoDelayMs_ = 0;
    std::uint32_t replyDelayMs_ = 0;
    std::map<std::uint8_t, std::uint32_t> headerDelays_;
    bool checkLineSpeed_ = false;
    std::optional<std::uint8_t> holdHeader_;
    std::size_t holdCountdown_ = 0;
    bool held_ = false;
    std::vector<Request> requests_;
    std::size_t overlapping_ = 0;
    struct LineFault {
        std::size_t countdown = 0;          // requests until the fault; 0: none planned
        std::optional<std::uint8_t> header; // counted: only requests with it
        bool lose = false;
        std::uint32_t lateMs = 0;
        std::vector<std::uint8_t> lateFrame; // the request whose replies come late
        bool once = false;                   // only the `countdown`-th reply is late
    } fault_;
    // True when `frame` is lost; otherwise adds to `delayMs` what its reply is late.
    bool LineFaultFor(const std::vector<std::uint8_t>& frame, std::uint32_t& delayMs);
    std::condition_variable_any wake_; // ends a reply delay when the slave stops
    bool stopping_ = false;

    // Responder thread only.
    std::vector<std::uint8_t> pending_;
    std::chrono::steady_clock::time_point lastByte_{};
};

// A slave that answers from construction to destruction (for the devsim program).
class RunningCcTalkSlave : public CcTalkSlave {
public:
    RunningCcTalkSlave(const PortsDirectory& ports, const std::string& comName)
        : CcTalkSlave(ports, comName) {
        Start();
    }
};

} // namespace devsim::cctalk
