// A data key on a pseudo-terminal at 115200 baud. It answers the host's frames:
// - read 2: length reply, then (after the host's acknowledge) the key information in packets;
// - read 1: length reply, then the audit memory in packets of a chosen size and order; a
//   refused packet is sent again, an acknowledged one is followed by the next;
// - write 2 with parameter 1: stores the 9 bytes of key settings;
// - write 3 with parameter 0: erases the audit memory.
// Every frame in either direction is recorded. Fault switches spoil chosen answers.
#pragma once

#include "harness/pty_device.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

enum class DataKeyFault {
    Silence,          // the key does not answer a frame from the host (pulled out)
    Refuse,           // a write or read frame is answered 80 30 B0 30
    WrongAddress,     // the next reply or packet comes from address 0x81
    BadCheckBytes,    // the next reply or packet has a wrong c2
    OtherStatus,      // a write or read frame is answered with a well-formed status 'X'
    BadPacket,        // a packet has a wrong c2
    RepeatedPacket,   // an acknowledged packet is sent once more
    OffsetPastLength, // a packet's offset lies at the announced length
    TruncatedPacket,  // a packet loses its last two bytes
    AnswerLost,       // a write is carried out, but its answer is lost on the line
};

// What a key holds: its information (9 bytes or more, as SetKeyInfo lays them out) and its
// audit memory. Another key to put in the reader.
struct DataKeyContents {
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> audit;
    bool operator==(const DataKeyContents&) const = default;
};

// The key information's bytes: serial, operator, packed date and key code, big-endian.
std::vector<std::uint8_t> DataKeyInfoBytes(std::uint32_t serial, std::uint16_t operatorCode,
                                           std::uint16_t packedDate, std::uint8_t keyCode);

struct DataKeyFrame {
    bool fromHost = false;
    std::vector<std::uint8_t> bytes;
    bool operator==(const DataKeyFrame&) const = default;
};

class DataKeySim {
public:
    static constexpr std::uint32_t kBaud = 115200;
    static constexpr int kAlways = -1;

    enum class Order { Forward, Reverse, Interleaved };

    DataKeySim(const PortsDirectory& ports, const std::string& comName);
    ~DataKeySim();
    DataKeySim(const DataKeySim&) = delete;
    DataKeySim& operator=(const DataKeySim&) = delete;

    // The 9 bytes of key information (serial, operator, packed date, key code), big-endian;
    // `extra` bytes are sent after them (a key may announce up to 12).
    void SetKeyInfo(std::uint32_t serial, std::uint16_t operatorCode, std::uint16_t packedDate,
                    std::uint8_t keyCode, std::size_t extra = 0);
    std::vector<std::uint8_t> KeyInfoBytes() const;

    void SetAuditMemory(std::vector<std::uint8_t> image);
    std::vector<std::uint8_t> AuditMemory() const;
    int Erasures() const;
    int SettingsWrites() const;

    // Packets carry at most this many data bytes (1 to 255; a real key sends up to 247).
    void SetPacketSize(std::size_t bytes);
    void SetPacketOrder(Order order);
    // Announce this length instead of the true one; the packets then carry the first bytes of
    // the data up to that length (or all of it when it is shorter).
    void SetAnnouncedLength(std::optional<std::uint32_t> length);

    // Spoils the next `times` occasions of the fault (kAlways: all), after `skip` of them.
    void InjectFault(DataKeyFault fault, int times = 1, int skip = 0);
    // While on, the faults leave the reads of the key information alone (a host that reads
    // which key is there, and its polls, find the key) and spoil only the audit memory's reads
    // and the writes: a key whose memory or writes fail.
    void SpareKeyInfoFromFaults(bool spare);
    void ClearFaults();
    // The key is pulled out (answers nothing) or put back.
    void SetPresent(bool present);
    // The key in the reader is taken out and `other` put in; returns the key taken out.
    DataKeyContents SwapKey(DataKeyContents other);
    // What the key in the reader holds.
    DataKeyContents Contents() const;
    // The key is swapped for `other` at the host's `count`-th frame equal to `frame` from now:
    // with `beforeIt` the key is taken out before that frame arrives (no key gets it), else
    // once it has handled the frame; either way `other` is in before the host's next frame.
    void SwapKeyAt(const std::vector<std::uint8_t>& frame, std::size_t count, DataKeyContents other,
                   bool beforeIt);
    // Keys swapped by SwapKeyAt so far.
    int KeysSwapped() const;
    // Sends every byte on its own with this gap.
    void SetByteGap(std::uint32_t ms);
    // While on, the key carries out a write frame and keeps its answer back until the hold
    // ends: nothing more is read from the line meanwhile (what the host sends waits there).
    // Off sends the answer held, then the key goes on with what waits.
    void HoldWriteAnswers(bool hold);
    // True while an answer is held back.
    bool WriteAnswerHeld() const;

    std::vector<DataKeyFrame> Frames() const;
    void ClearFrames();
    // Waits until the host has sent `count` frames in all since the last ClearFrames.
    bool WaitHostFrames(std::size_t count, std::uint32_t timeoutMs) const;
    // Waits until the host has sent `count` frames equal to `frame`.
    bool WaitHostFrame(const std::vector<std::uint8_t>& frame, std::size_t count,
                       std::uint32_t timeoutMs) const;

    PtyDevice& Device() { return device_; }

private:
    struct Transfer {
        bool keyInfo = false; // else the audit memory
        std::vector<std::uint8_t> data;
        std::uint32_t announced = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> packets; // offset, count
        std::size_t next = 0;
        bool started = false;
        bool repeatPending = false;
    };
    struct FaultPlan {
        int times;
        int skip;
    };
    struct PlannedSwap {
        std::vector<std::uint8_t> frame;
        std::size_t count = 0;
        DataKeyContents other;
        bool beforeIt = false;
    };

    void OnBytes(const std::uint8_t* data, std::size_t len);
    // Under `hold` (of mutex_): waits while answers are held.
    void WaitWhileHeld(std::unique_lock<std::mutex>& hold);
    // Length of the host frame at the start of the input, 0 while incomplete.
    std::size_t FrameLength() const;
    void Handle(const std::vector<std::uint8_t>& frame);
    // Under mutex_: the key in the reader becomes `other`, with nothing under way.
    DataKeyContents PutIn(DataKeyContents other);
    void HandleWrite(const std::vector<std::uint8_t>& frame);
    void HandleRead(std::uint8_t command);
    // The success answer to a write that was carried out (unless it is lost).
    void AnswerDone();
    void SendPacket();
    void SendStatus(std::uint8_t status);
    void SendFramed(std::vector<std::uint8_t> bytes, bool allowPacketFaults);
    bool Take(DataKeyFault fault);
    std::size_t CountHostFrames() const;

    PtyDevice device_;
    mutable std::mutex mutex_;
    mutable std::condition_variable framesChanged_;
    std::vector<std::uint8_t> input_;
    std::chrono::steady_clock::time_point lastByte_{};
    std::vector<std::uint8_t> keyInfo_;
    std::vector<std::uint8_t> audit_;
    std::optional<std::uint32_t> announced_;
    std::size_t packetSize_ = 247;
    Order order_ = Order::Forward;
    std::optional<Transfer> transfer_;
    std::map<DataKeyFault, FaultPlan> faults_;
    std::optional<PlannedSwap> swap_;
    bool spareKeyInfo_ = false;
    bool keyInfoFrame_ = false; // the frame handled now belongs to a read of the key information
    int keysSwapped_ = 0;
    bool present_ = true;
    bool holdAnswers_ = false;
    bool answerHeld_ = false;
    std::unique_lock<std::mutex>* handling_ = nullptr; // the responder's hold while it handles
    int erasures_ = 0;
    int settingsWrites_ = 0;
    std::vector<DataKeyFrame> frames_;
};

} // namespace devsim
