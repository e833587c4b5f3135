// A serial port with the behaviour the device protocols were written for:
// exclusive open, Windows-style read time-outs, purge, RTS control.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Read and write time-outs with the Windows meaning, in milliseconds:
// - readInterval: largest gap between two bytes once the first byte has arrived (0 = unused);
// - total read time-out = readTotalMultiplier * requested bytes + readTotalConstant (0 = unused);
// - with all three read values 0 a read waits until every requested byte has arrived;
// - write total = writeTotalMultiplier * bytes + writeTotalConstant (0 = unused).
struct SerialTimeouts {
    std::uint32_t readInterval = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;
};

enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };

// RTS handling as the device control block sets it.
enum class RtsControl : std::uint8_t { Disable = 0, Enable = 1 };

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens a port by its Windows name ("\\.\COM3", "COM3") or by a device path
    // ("/dev/ttyUSB0"), exclusively: a port already open elsewhere fails at once.
    // Asks the driver for low latency where it can. The line starts raw, 8N1, 9600 baud.
    // A COM name stands for a lasting device (its stable id): when the device is removed
    // under the open port (a read, write or control call finds it gone), the port stays open
    // and each later call first tries to open the name again, and goes on with the same
    // settings once the device is back; until then those calls fail.
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0 || lost_; }

    // Line settings: baud rate (any standard rate), 8 data bits, parity, 1 stop bit.
    // Parity checking of received bytes stays off.
    bool Configure(std::uint32_t baud, Parity parity = Parity::None);
    std::uint32_t Baud() const { return baud_; }
    Parity GetParity() const { return parity_; }

    bool SetTimeouts(const SerialTimeouts& t);
    SerialTimeouts GetTimeouts() const { return timeouts_; }

    // Reads up to `count` bytes within the read time-outs. `got` receives the number read.
    // Returns false only when the system call fails (then `got` is left unchanged);
    // a time-out is not a failure: the caller compares `got` with `count`.
    // An interval time-out is never shorter than kMinimumIntervalMs, nor than two character
    // times plus 1 ms at the port's speed.
    bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got);

    // The shortest interval time-out a read uses. A USB-serial adapter hands a reply over in
    // USB packets: the kernel collects a bulk-in transfer only at the adapter's next poll, and
    // adapters flush their receive buffer on a latency timer (FTDI: 16 ms by default, 1 ms once
    // low latency is granted; CP210x and CH34x: a few ms). Gaps of 2 to 16 ms inside one reply
    // are therefore normal, and an interval time-out below them cuts replies apart. 20 ms
    // covers the default FTDI timer with USB frame jitter on top. Protocols that know their
    // frame length finish a complete reply at once, so the floor only delays reads that fall
    // short.
    static constexpr std::uint32_t kMinimumIntervalMs = 20;

    // Reads and discards input until the line has been silent for `silenceMs`, or for at most
    // `limitMs` in all (a line that never goes quiet). Used after a reply time-out, so a late
    // reply to an earlier request is never taken as the answer to the next one. Returns the
    // number of bytes discarded; false only when the system call fails.
    bool DrainUntilSilent(std::uint32_t silenceMs, std::uint32_t limitMs, std::uint32_t& discarded);

    // A reply that fell short may still come, until `ms` from now: a protocol whose replies
    // name no request notes it after a reply time-out, and before its next request calls
    // DrainLateReply, which waits out what remains of that time dropping what arrives (and,
    // when something did, what still follows until the line is quiet for the interval
    // time-out), so a late reply is never taken as the next request's answer. The failure
    // itself returns at once. Opening or closing the port forgets the note.
    void ExpectLateReply(std::uint32_t ms);
    bool DrainLateReply();
    // Reads and drops what has already arrived, without waiting.
    bool DropQueued();

    // Writes all bytes within the write time-out. `written` receives the number written.
    // As with Read, a time-out is not a failure: the caller compares `written` with `count`.
    bool Write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written);

    // Discards input that has arrived and not been read / output not yet sent.
    bool PurgeInput();
    bool PurgeOutput();

    // Waits until every written byte has left the port (tcdrain), at most timeoutMs.
    bool WaitTransmitted(std::uint32_t timeoutMs = 2000);

    // RTS line and its automatic handling. A device without modem lines (a pseudo-terminal)
    // accepts these as no-ops.
    bool SetRts(bool on);
    bool SetRtsControl(RtsControl control);

    // Bytes waiting in the input queue, or -1 on error.
    int InputQueued() const;

    // When a byte last went over this port's line, sent (once WaitTransmitted saw it leave, or
    // else when Write handed it over) or read, through any SerialPort of this process. The
    // record belongs to the device and outlasts Close, so a protocol that keeps the line quiet
    // before a request also does so after another object's last exchange on it. The epoch when
    // nothing is known (or the port was never opened).
    std::chrono::steady_clock::time_point LastLineActivity() const;

    int NativeHandle() const { return fd_; }
    // The system error text of the last failed call ("" when none failed).
    const std::string& LastError() const { return lastError_; }

    // Resolves "\\.\COMn" or "COMn" to a device path through the ports directory
    // ($PANTEGRA_PORTS, else $XDG_CONFIG_HOME/pantegra/ports), else through the machine's
    // numbered ttys (ListPorts order). Other names are returned unchanged. "" when unknown.
    static std::string ResolveDevicePath(const std::string& name);

    // The serial ports of the machine as Windows names ("COM1", "COM3", ...), sorted by
    // number: the links of the ports directory when it exists, else the machine's
    // /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* numbered in a stable order.
    static std::vector<std::string> ListPorts();

    // The ports directory the names are resolved through ($PANTEGRA_PORTS, else
    // $XDG_CONFIG_HOME/pantegra/ports, else ~/.config/pantegra/ports), whether it exists or not.
    static std::string PortsDirectoryPath();

    // Builds "\\.\COM<index + 1>" as every module opens a port by its 0-based index.
    static std::string NameForIndex(int portIndex);

private:
    bool Fail(int err);
    bool Fail(const char* text);
    // Resolves, opens and locks the device of `name` into fd_, raw at `baud` and `parity`.
    bool OpenDevice(const std::string& name, std::uint32_t baud, Parity parity);
    void CloseDevice();
    // The device has gone: the descriptor goes, the port waits for it to come back.
    bool Lost(const std::string& text);
    // Lost for the errors of a removed device, else an ordinary failure.
    bool Gone(int err);
    // A descriptor to work on: the open one, or the device opened again after it was lost.
    bool Ready();
    bool ApplyLine(std::uint32_t baud, Parity parity);
    // The read interval time-out in microseconds after raising it to two character times.
    std::uint32_t EffectiveIntervalMicros() const;

    // Notes that a byte went over the line at `when`.
    void NoteActivity(std::chrono::steady_clock::time_point when) const;

    int fd_ = -1;
    std::uint64_t device_ = 0; // the device number of the line last opened (0: none)
    std::string name_;         // what Open was given
    bool lost_ = false;        // open, but its device has gone
    std::optional<bool> rts_;  // the RTS state last set, applied again on reopening
    // Until then a late reply may arrive; the epoch when none is expected.
    std::chrono::steady_clock::time_point lateReplyUntil_{};
    std::uint32_t baud_ = 9600;
    Parity parity_ = Parity::None;
    SerialTimeouts timeouts_{};
    std::string lastError_;
};

} // namespace platform
