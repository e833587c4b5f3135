// The serial port under the plug-ins' own protocols: one COM port opened exclusively by its
// 0-based index, with a reservation count and a lock that callers hold around a whole
// request-reply transaction. It knows nothing of any protocol.
#pragma once

#include "platform/baud_table.h"
#include "platform/serial_port.h"
#include "platform/sync.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class CRS232Handler {
public:
    // Shows a warning of the port set-up (text, title). The user interface installs one;
    // without it warnings are dropped. No Qt here.
    using WarningCallback = std::function<void(const std::string& text, const std::string& title)>;

    // Baud rates selected by `baudIndex`.
    static constexpr const std::array<std::uint32_t, 5>& kBaudTable = platform::kBaudTable;
    // Write time-out: per byte and constant, in ms.
    static constexpr std::uint32_t kWriteTimeoutPerByte = 10;
    static constexpr std::uint32_t kWriteTimeoutConstant = 1000;
    // In RS-485 mode, how long RTS stays up after the last byte has left.
    static constexpr std::uint32_t kTurnaroundMicroseconds = 300;

    CRS232Handler() = default;
    virtual ~CRS232Handler();
    CRS232Handler(const CRS232Handler&) = delete;
    CRS232Handler& operator=(const CRS232Handler&) = delete;

    // Takes the port for one user: false (nothing changed) while someone holds it.
    bool Reserve();
    // Gives the reservation back; the last one closes the port.
    void Release();

    // Opens \\.\COM<portIndex + 1> and sets it up from the fields. False when the port is
    // already open here, missing, busy, or a set-up step failed; after a failure nothing is
    // held, so a later Open can try again.
    bool Open();

    // Writes all bytes; true only when all of them left within the write time-out.
    bool Write(const std::uint8_t* data, std::uint32_t count);
    // From now on every Write fails at once without touching the line: a window that closes
    // while its worker reads ends the read at its next exchange. Any thread.
    void RefuseExchanges() { refused_ = true; }
    bool RefusesExchanges() const { return refused_; }

    // Reads up to `count` bytes within the read time-outs. True when all arrived; otherwise
    // false with `count` set to the number received. When the read itself fails (or the port
    // is not open), false with `count` left as it was.
    bool Read(std::uint8_t* buffer, std::uint32_t& count);

    // Reads and drops input until the line has been silent for `windows` times as long as a
    // reply of `replyBytes` is waited for (the read time-outs; at most kLongestDrainMs in all).
    // A protocol whose replies carry no reference to their request calls it after a reply
    // time-out, so a late reply is not taken for the next request's.
    bool DrainLateReplies(std::uint32_t replyBytes, std::uint32_t windows = 1);
    static constexpr std::uint32_t kLongestDrainMs = 5000;

    void SetPortIndex(std::int32_t index) { portIndex = index; }
    void SetBaudIndex(std::int32_t index) { baudIndex = index; }
    void SetParity(std::int32_t code) { parity = code; }
    // Stores the read time-outs and, when the port is open, applies them at once.
    bool SetReadTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant);
    void GetReadTimeouts(std::uint32_t& interval, std::uint32_t& multiplier,
                         std::uint32_t& constant) const;

    void SetWarningCallback(WarningCallback callback) { warning_ = std::move(callback); }

    // The open port itself, for transports that read single bytes or short replies; valid
    // between a successful Open and the last Release. Use it only while holding `lock`.
    platform::SerialPort& Port() { return handle_; }

    // Settings; owners set them between construction (or Reserve) and Open.
    std::uint8_t purgeAfterWrite = 1;      // discard stale input with every write
    std::int32_t portIndex = 0;            // 0-based: 2 opens COM3
    std::int32_t baudIndex = 4;            // into kBaudTable
    std::int32_t parity = 0;               // 0 none, 1 odd, 2 even, 3 mark, 4 space (low byte)
    std::uint32_t readIntervalTimeout = 1; // ms between two bytes
    std::uint32_t readTotalTimeoutMultiplier = 0; // ms per requested byte
    std::uint32_t readTotalTimeoutConstant = 3;   // ms added to the per-byte part

    std::uint8_t closed = 1;    // set while the port is not usable
    std::uint8_t rs485Mode = 0; // drive the line direction with RTS around each write
    std::int32_t useCount = 0;  // reservations
    // Guards useCount, rs485Mode and the port; callers hold it for whole transactions.
    platform::CCriticalSection lock;
    std::uint32_t ticksPerMicrosecond = 0; // clock ticks per µs, measured by Open in RS-485 mode

private:
    bool FailOpen();
    bool WriteRs485(const std::uint8_t* data, std::uint32_t count);
    void Warn(const char* text, const char* title) const;

    platform::SerialPort handle_;
    WarningCallback warning_;
    std::atomic<bool> refused_{false};
};
