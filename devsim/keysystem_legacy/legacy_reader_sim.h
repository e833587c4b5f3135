// A key-system reader on the legacy byte protocol, on a pseudo-terminal. It answers only at
// 9600 baud (bytes at another speed would be noise to a real reader, so a ModBus ping does
// not disturb it). Each exchange: 0x00 is echoed, the command byte is answered with the
// parameter count of the command table, the parameters are collected, and the reply (length
// byte and data, or a status byte) is sent. A real reader left half-way in an exchange for more
// than 100 ms starts over; the simulator does so only when told (SetExchangeGap), since a test
// on a loaded machine can stall that long between two bytes of a good exchange. Fault switches
// spoil chosen answers; a transcript records every command with its parameters.
#pragma once

#include "harness/pty_device.h"
#include "keysystem_legacy/legacy_reader_memory.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

enum class LegacyFault {
    WrongSyncEcho,       // the synchronisation byte is answered with 0x01
    WrongParameterCount, // one parameter byte more is announced; the exchange is dropped
    WrongLengthByte,     // a data reply has length L + 1 and L + 1 data bytes
    Silence,             // for a command: no reply; for any command: no answer at all
    ReadBackMismatch,    // the last data byte of a reply is inverted
    // The command is carried out, but its reply (data or status) is lost on the line.
    LostReply,
    // The command is carried out, and its reply comes late, after any reply time-out: it is
    // sent when the host's next byte has reached the reader, before what that byte brings.
    LateReply,
};

struct LegacyExchange {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> params;
    bool operator==(const LegacyExchange&) const = default;
};

class LegacyReaderSim {
public:
    static constexpr std::uint32_t kBaud = 9600;
    static constexpr int kAnyCommand = -1;
    static constexpr int kAlways = -1;
    static constexpr int kBlackListEntries = 100;
    // How long a real reader waits for the next byte of an exchange before it forgets it.
    static constexpr std::chrono::milliseconds kReaderExchangeGap{100};
    using Bytes = LegacyReaderMemory::Bytes;
    using KeyBanks = LegacyReaderMemory::KeyBanks;
    using Date = LegacyReaderMemory::Date;

    // Starts answering on <ports>/<comName> at once.
    LegacyReaderSim(const PortsDirectory& ports, const std::string& comName);
    ~LegacyReaderSim();
    LegacyReaderSim(const LegacyReaderSim&) = delete;
    LegacyReaderSim& operator=(const LegacyReaderSim&) = delete;

    // Identity record (command 1) and the reader's kind.
    void SetIdentity(std::uint8_t mode, std::uint8_t firmware, std::uint8_t bugfix,
                     std::uint16_t releaseDate);
    void SetExtended(bool extended);
    // One option of the devsim command line ("keysystem-legacy:mode=5,firmware=2,bugfix=49,
    // extended=0"): mode, firmware, bugfix (bytes), release (16 bits), extended and
    // demo (0 or 1; demo=1 runs SeedDemo);
    // numbers decimal or 0x hexadecimal. False for an unknown key or a value out of range.
    bool ApplyOption(std::string_view key, std::string_view value);

    // Memory by read command: records, 16- and 32-bit records, and table entries.
    Bytes Record(std::uint8_t readCommand) const;
    void SetRecord(std::uint8_t readCommand, const Bytes& bytes);
    std::uint16_t Word(std::uint8_t readCommand) const;
    void SetWord(std::uint8_t readCommand, std::uint16_t value);
    Bytes Entry(std::uint8_t readCommand, int index) const;
    void SetEntry(std::uint8_t readCommand, int index, const Bytes& bytes);
    std::uint16_t EntryWord(std::uint8_t readCommand, int index) const;
    void SetEntryWord(std::uint8_t readCommand, int index, std::uint16_t value);
    std::uint32_t EntryLong(std::uint8_t readCommand, int index) const;
    void SetEntryLong(std::uint8_t readCommand, int index, std::uint32_t value);

    // A reader in service for a while: partial and total counters, bail and happy-hour
    // figures, coin and note counts, sales per price line, reset dates at the clock's time and
    // a few black-listed serials (the "demo" option, value 1).
    void SeedDemo();
    // The black list up to its end (the first 0), and a whole new list.
    std::vector<std::uint32_t> BlackList() const;
    void SetBlackList(const std::vector<std::uint32_t>& serials);

    Date Clock() const;
    void SetClock(const Date& date);
    // A clock write sets the written time plus this many seconds.
    void SetClockWriteOffset(int seconds);

    // The key field: eight banks in wire order, or no key.
    void InsertKey(const KeyBanks& banks);
    void RemoveKey();
    std::optional<KeyBanks> Key() const;
    // Test support: once `writes` more half-bank writes have been stored on the key in the
    // field, the field holds `next` instead (none: the key is taken out), as when a user swaps
    // keys during a key write.
    void SwapKeyAfterWrites(int writes, const std::optional<KeyBanks>& next);
    // The same once `reads` more bank reads have been answered (a key swapped between a read
    // of the key and a write onto it); KeyReads counts the bank reads answered so far.
    void SwapKeyAfterReads(int reads, const std::optional<KeyBanks>& next);
    int KeyReads() const;
    // The same once `exchanges` more exchanges of any command have been carried out (their
    // replies computed), so that a test can swap the key after each exchange of a command.
    void SwapKeyAfterExchanges(int exchanges, const std::optional<KeyBanks>& next);
    std::optional<LegacyReaderMemory::KeyInitialisation> LastKeyInitialisation() const;
    int Initialisations() const;
    // Test support: runs the configuration records of the key in the field (banks 3 to 7)
    // through the reader's own command table, as a reader configured from the key would;
    // returns how many records were carried out (-1: no key).
    int ApplyConfigurationKey();
    // A line typed for this reader on devsim's standard input: "key NAME" puts a demo key into
    // the field, "nokey" takes it out, "apply" applies the configuration key in the field. The
    // answer to print; empty for an unknown command.
    std::string InputLine(const std::vector<std::string>& words);

    // Spoils `times` answers (kAlways: every one) that the fault applies to, after letting
    // `skip` of them pass; `command` narrows it to one command (not for WrongSyncEcho).
    void InjectFault(LegacyFault fault, int times = kAlways, int command = kAnyCommand,
                     int skip = 0);
    // The next `times` writes of half `half` (2 x bank + 0 or 1) store the first byte inverted.
    void SpoilHalfWrites(int half, int times);
    // Waits this long before every reply.
    void SetReplyDelay(std::uint32_t ms);
    // An exchange left half-way for longer than `gap` is forgotten: the next byte must be a
    // new synchronisation byte. Without a gap (the default) the reader waits for the rest of
    // an exchange however long the host takes, as a test needs on a loaded machine.
    void SetExchangeGap(std::optional<std::chrono::milliseconds> gap);
    void ClearFaults();

    std::vector<LegacyExchange> Exchanges() const;
    std::vector<std::uint8_t> Commands() const;
    void ClearExchanges();

    PtyDevice& Device() { return device_; }

private:
    enum class Stage { Idle, Command, Params };
    struct FaultPlan {
        LegacyFault fault;
        int times;
        int command;
        int skip;
    };

    // What one received byte makes the reader send: an acknowledgement (sync echo or
    // parameter count) and, once a command is complete, its reply.
    struct Answer {
        Bytes ack;
        std::optional<Bytes> reply;
    };

    void OnBytes(const std::uint8_t* data, std::size_t len);
    Answer Step(std::uint8_t byte);
    std::optional<Bytes> Complete();
    bool TakeFault(LegacyFault fault, int command, bool exactCommand);
    // Waits for the reply delay; false when the simulator is stopping.
    bool Delay(std::uint32_t ms);

    PtyDevice device_;
    mutable std::mutex mutex_; // guards everything below
    std::condition_variable stopped_;
    bool stopping_ = false;
    LegacyReaderMemory memory_;
    Stage stage_ = Stage::Idle;
    const LegacyCommandInfo* current_ = nullptr;
    Bytes params_;
    std::chrono::steady_clock::time_point lastByte_;
    std::optional<std::chrono::milliseconds> exchangeGap_;
    std::vector<FaultPlan> faults_;
    Bytes lateReply_; // a LateReply held for the host's next byte
    std::uint32_t replyDelayMs_ = 0;
    std::vector<LegacyExchange> exchanges_;
};

} // namespace devsim
