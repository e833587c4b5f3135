// A simulated device on a pseudo-terminal: the program under test opens the slave side as
// an ordinary COM port (through a ports directory), the simulator answers on the master side.
#pragma once

#include "harness/quiet_watch.h"
#include "harness/wake_pipe.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

// A temporary ports directory: COMn links to pseudo-terminals live here. While it exists,
// $PANTEGRA_PORTS points at it (restored on destruction).
class PortsDirectory {
public:
    PortsDirectory(); // creates a fresh directory under $TMPDIR and sets $PANTEGRA_PORTS
    explicit PortsDirectory(std::string path, bool setEnv = true); // uses (creates) a given one
    ~PortsDirectory(); // removes the directory and its links
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string previousEnv_;
    bool hadPrevious_ = false;
    bool setEnv_ = true;
    bool owned_ = true;
};

struct TranscriptEntry {
    std::chrono::steady_clock::time_point when;
    bool fromHost; // true: written by the program under test; false: sent by the simulator
    std::vector<std::uint8_t> bytes;
};

// Faults applied by Send() to what the simulator sends. Every switch is one-shot or
// persistent as its comment says; Faults() hands out the live set under the device's lock.
struct Faults {
    bool silent = false;                   // drop everything the simulator sends (persistent)
    std::uint32_t delayMs = 0;             // wait before sending each reply (persistent)
    int dropBytes = 0;                     // drop the last n bytes of the next reply (one-shot)
    int corruptIndex = -1;                 // XOR 0xFF into this byte of the next reply (one-shot)
    std::vector<std::uint8_t> noiseBefore; // send these bytes before the next reply (one-shot)
    std::size_t splitEvery = 0;            // send the reply in pieces of this size ... (persistent)
    std::uint32_t splitGapMs = 0;          // ... with this gap between the pieces
    std::uint32_t spoilLastEvery = 0;      // XOR 0xFF into the last byte (where a checksum or
                                           // CRC ends) of every n-th reply (persistent)
    std::size_t shortenBy = 0;             // drop the last n bytes of every reply (persistent)
    bool atLineSpeed = false;              // deliver bytes no faster than the host's line
                                           // speed allows, as a real wire does (persistent)
    std::uint32_t repliesSent = 0;         // replies so far (counts for spoilLastEvery)
};

class PtyDevice {
public:
    // Handler called on the responder thread with each chunk of bytes the host wrote.
    using Handler = std::function<void(PtyDevice& dev, const std::uint8_t* data, std::size_t len)>;

    // Opens a pseudo-terminal pair, puts the slave in raw mode, and links it as
    // <ports>/<comName> ("COM3"). The slave stays open inside the simulator so the line's
    // settings remain readable and the master never sees a hang-up between opens.
    PtyDevice(const PortsDirectory& ports, const std::string& comName);
    ~PtyDevice(); // stops the responder thread and removes the link
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // Starts the responder thread with `handler`. Stop() joins it.
    void Start(Handler handler);
    void Stop();
    // Stops for good, as a line that is pulled out: a send under way on another thread ends
    // at its next byte, and every later one sends nothing.
    void Shut();

    // Sends bytes to the host, applying the current faults. Callable from the handler.
    void Send(const std::uint8_t* data, std::size_t len);
    void Send(const std::vector<std::uint8_t>& bytes) { Send(bytes.data(), bytes.size()); }
    // Sends without faults and without recording (for simulators that manage their own faults).
    void SendRaw(const std::uint8_t* data, std::size_t len);

    // True when the host has written bytes the responder has not read yet.
    bool HostBytesWaiting() const;

    // The line settings the host set on its side.
    std::uint32_t LineBaud() const;
    // 0 none, 1 odd, 2 even. A pseudo-terminal keeps only the odd flag of the parity
    // settings (the kernel clears the enable flag), so there odd and mark parity read as 1
    // and even and space parity read as 0.
    int LineParity() const;
    // True when the host set this line speed: a device at another speed would only see
    // garbage, so a simulator ignores traffic unless this holds.
    bool AtBaud(std::uint32_t baud) const { return LineBaud() == baud; }

    // Fault switches; lock the device while changing several at once.
    Faults& GetFaults() { return faults_; }
    std::mutex& Mutex() { return mutex_; }

    std::vector<TranscriptEntry> Transcript() const;
    void ClearTranscript();
    // Every byte the host wrote, in order.
    std::vector<std::uint8_t> HostBytes() const;
    // Waits until the host has written at least `count` bytes in all (since the last
    // ClearTranscript); false when that did not happen within timeoutMs.
    bool WaitHostBytes(std::size_t count, std::uint32_t timeoutMs) const;

    const std::string& ComName() const { return comName_; }
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& LinkPath() const { return linkPath_; }
    // The ports folder the link is in.
    const std::string& Folder() const { return folder_; }
    // For simulators that run their own loop (for example a ModBus library) instead of Start().
    int MasterFd() const { return master_; }
    int SlaveFd() const { return slave_; }

private:
    void Run();
    void Record(bool fromHost, const std::uint8_t* data, std::size_t len);
    // Sleeps, but returns early (false) when Stop() is under way.
    bool Pause(std::uint32_t ms);
    // Writes all bytes to the master side; false when stopped or the line failed.
    bool WriteAll(const std::uint8_t* data, std::size_t len);
    // The same, one character time of the host's line setting per byte.
    bool WritePaced(const std::uint8_t* data, std::size_t len);
    void CloseAll();

    int master_ = -1;
    int slave_ = -1;
    std::string comName_;
    std::string slavePath_;
    std::string linkPath_;
    std::string folder_;
    Handler handler_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> shut_{false};
    WakePipe wake_;
    QuietWatch watch_; // the responder thread, while it runs
    mutable std::mutex mutex_;
    mutable std::condition_variable hostBytesArrived_;
    std::size_t hostByteCount_ = 0;
    Faults faults_;
    std::vector<TranscriptEntry> transcript_;
};

} // namespace devsim
