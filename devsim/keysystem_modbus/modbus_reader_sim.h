// A key-system ModBus reader on a pseudo-terminal. libmodbus parses every request and builds
// every reply (slave 5) from a mapping that covers the reader's own map (reader_map.h), filled
// with a factory-fresh reader's values. After each request a hook acts on the command coils as the
// reader would: it clears them (at once, after some polls, or never), carries out the command on
// the key field, the black list, the clock or the counters, and writes the result register. Fault
// switches spoil chosen replies.
#pragma once

#include "harness/pty_device.h"
#include "harness/quiet_watch.h"
#include "keysystem_modbus/reader_map.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace devsim {

// When a set command coil clears.
enum class CommandCompletion {
    Immediately, // right after the write that set it
    AfterPolls,  // at the n-th read of the coil (that read already sees it clear)
    Never,
};

enum class ModbusFault {
    DropReply,      // no reply at all
    BadCrc,         // last CRC byte wrong
    WrongFunction,  // another function code, valid CRC
    ExceptionReply, // an exception reply instead of the real one (the request is not carried out)
    WrongSlave,     // another slave address, valid CRC
    ShortByteCount, // read replies: one data byte less, count and CRC to match
    LongByteCount,  // read replies: one data byte more, count and CRC to match
    // The reply comes late, after any reply time-out: it is sent when the next request has
    // reached the reader, just before that request's own reply (the request is carried out).
    LateReply,
    // The request is lost on the line: it never reaches the reader, which neither carries it
    // out nor answers.
    LostRequest,
};

// What a request does with the addresses it names.
enum class ModbusAccess { Read, Write };

struct ModbusRequest {
    std::vector<std::uint8_t> frame; // as received, CRC included
    std::uint8_t slave = 0;
    std::uint8_t function = 0;
    std::uint16_t address = 0;
    std::uint16_t word = 0;                         // quantity, or the value of a single write
    std::chrono::steady_clock::time_point received; // when the whole frame had been read
};

class ModbusReaderSim {
public:
    static constexpr int kSlave = 5;
    static constexpr std::size_t kBlackListCapacity = 100;
    using Bank = std::array<std::uint8_t, 16>;

    // Starts answering on <ports>/<comName> at once.
    ModbusReaderSim(const PortsDirectory& ports, const std::string& comName);
    ~ModbusReaderSim();
    ModbusReaderSim(const ModbusReaderSim&) = delete;
    ModbusReaderSim& operator=(const ModbusReaderSim&) = delete;

    // The mapping: holding registers 0x8000-0x820C, input registers 0xC000-0xC2CF, coils
    // 0x0000-0x0210. Addresses outside it read as 0 and are not stored.
    std::uint16_t Register(std::uint16_t address) const;
    void SetRegister(std::uint16_t address, std::uint16_t value);
    // One option of the devsim command line ("keysystem-modbus:mode=3,firmware=0x0015"): mode,
    // firmware, release, bugfix, currency, demo (1: SeedDemo), store (0: the reader does not
    // confirm storing its settings), refuseread and refusewrite (an address or a range
    // FIRST-LAST: RefuseAccess); numbers decimal or 0x hexadecimal.
    // False for an unknown key or a value that is no 16-bit number (or range).
    bool ApplyOption(std::string_view key, std::string_view value);
    void SetRegisters(std::uint16_t first, const std::vector<std::uint16_t>& values);
    bool Coil(std::uint16_t address) const;
    void SetCoil(std::uint16_t address, bool on);

    // Command coils.
    void SetCommandCompletion(CommandCompletion how, int polls = 1);
    // Makes every following command report this result instead of its own; with `only`, just
    // the commands of that kind (a failing key write while the poll cycle reads the key), and
    // with `skip`, only after that many of them kept their own (a list read failing part-way);
    // with `times`, for that many commands only (a transponder read that missed the key once).
    void ForceCommandResult(std::optional<std::uint16_t> result,
                            std::optional<modbus_reader::Command> only = std::nullopt, int skip = 0,
                            std::optional<int> times = std::nullopt);
    // How often a command (by its coil) was carried out.
    int CommandCount(std::uint16_t coil) const;

    // Key field: eight banks in wire order, or no key.
    void PlaceKey(const std::array<Bank, 8>& banks);
    void RemoveKey();
    std::optional<std::array<Bank, 8>> Key() const;
    // Test support: once `writes` more bank writes have been stored on the key in the field,
    // the field holds `next` instead (none: the key is taken out), as when a user swaps keys
    // during a key write.
    void SwapKeyAfterWrites(int writes, const std::optional<std::array<Bank, 8>>& next);
    // The same once `reads` more bank reads have been answered (a key swapped between a read
    // of the key and a write onto it); KeyReads counts the bank reads answered so far.
    void SwapKeyAfterReads(int reads, const std::optional<std::array<Bank, 8>>& next);
    int KeyReads() const;
    // The same once `requests` more requests of any kind have been answered (the swap follows
    // the reply to the last of them), so that a test can swap the key after each exchange of a
    // command.
    void SwapKeyAfterRequests(int requests, const std::optional<std::array<Bank, 8>>& next);
    // A line typed for this reader on devsim's standard input: "key NAME" puts a demo key into
    // the field, "nokey" takes it out, "refuse read|write FIRST[-LAST]" refuses those
    // addresses (RefuseAccess), "refuse none" takes every refusal back. The answer to print;
    // empty for an unknown command.
    std::string InputLine(const std::vector<std::string>& words);

    // A reader in service for a while: partial and total counters, bail and happy-hour
    // figures, coin and note counts, sales per price line, reset dates at the clock's time and
    // a few black-listed serials (the "demo" option, value 1).
    void SeedDemo();
    std::vector<std::uint32_t> BlackList() const;
    void SetBlackList(const std::vector<std::uint32_t>& serials);
    // How many serials the list takes before an add fails (kBlackListCapacity unless set): a
    // reader with little room left refuses after a few adds.
    void SetBlackListCapacity(std::size_t capacity);

    // Clock as second, minute, hour, day, month, year − 2000.
    std::array<std::uint8_t, 6> Clock() const;
    void SetClock(const std::array<std::uint8_t, 6>& clock);

    // The reader refuses every request that reads (or writes) any of the coils or registers
    // first..last, as a reader answers for an address it does not let the master read or write
    // there: an exception reply, code 2 (illegal data address), and nothing carried out (a
    // multiple write that touches one of them writes none). The coils and the two register
    // blocks lie apart in the map, so an address names one of them alone. Refusals add up.
    void RefuseAccess(ModbusAccess access, std::uint16_t first, std::uint16_t last);
    void ClearRefusals();

    // Spoils `times` replies that the fault applies to, after letting `skip` of them pass.
    void InjectFault(ModbusFault fault, int times = 1, int skip = 0,
                     std::uint8_t exceptionCode = 2);
    void ClearFaults();

    std::vector<ModbusRequest> Requests() const;
    void ClearRequests();

    // Test support: once the command of `coil` has been carried out `times` more times, the
    // reply to the next request naming `address` waits until ReleaseHeldReply (or the end of
    // the simulator), so that a test can act while a write's last exchange is on the line.
    void HoldReplyAfterCommand(std::uint16_t coil, int times, std::uint16_t address);
    // True while a reply waits for ReleaseHeldReply.
    bool ReplyHeld() const;
    void ReleaseHeldReply();

    PtyDevice& Device() { return device_; }

private:
    struct PendingCommand {
        int polls = 0;
    };
    struct Refusal {
        ModbusAccess access;
        std::uint16_t first;
        std::uint16_t last;
    };
    struct FaultPlan {
        ModbusFault fault;
        int times;
        int skip;
        std::uint8_t exceptionCode;
    };

    void Run();
    void Release(); // frees what the constructor made
    void Handle(const std::uint8_t* query, int length);
    std::vector<std::uint8_t> Reply(const std::uint8_t* query, int length,
                                    std::optional<FaultPlan>& fault, bool refused);
    // Frames a changed reply anew: libmodbus computes the CRC of everything before the old one.
    void Reseal(std::vector<std::uint8_t>& reply);
    std::vector<std::uint8_t> TakeWritten(); // what libmodbus wrote into the reply channel
    std::optional<FaultPlan> TakeFault(std::uint8_t function);
    bool Refuses(const ModbusRequest& request) const;
    void CountPolls(const ModbusRequest& request);
    void NoteNewCommands();
    void Complete(std::uint16_t coil, modbus_reader::Command command);
    std::uint16_t Execute(modbus_reader::Command command);
    void ResetCounters(const modbus_reader::CounterGroup& group);
    std::uint16_t* Slot(std::uint16_t address) const;

    PtyDevice device_;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    int replyPair_[2] = {-1, -1}; // libmodbus writes replies into [0]; they are taken from [1]
    int wakePipe_[2] = {-1, -1};
    QuietWatch watch_; // thread_, while it runs
    std::thread thread_;
    std::atomic<bool> running_{false};

    mutable std::mutex mutex_; // guards everything below and the mapping
    CommandCompletion completion_ = CommandCompletion::Immediately;
    int completionPolls_ = 1;
    std::optional<std::uint16_t> forcedResult_;
    std::optional<modbus_reader::Command> forcedOnly_;
    int forcedSkip_ = 0;
    std::optional<int> forcedTimes_; // none: every command
    std::map<std::uint16_t, PendingCommand> pending_;
    std::map<std::uint16_t, int> commandCounts_;
    std::optional<std::array<Bank, 8>> key_;
    struct KeySwap {
        enum class After {
            Writes,   // bank writes stored
            Reads,    // bank reads answered
            Requests, // requests of any kind answered
        };
        int count = 0;
        std::optional<std::array<Bank, 8>> next;
        After after = After::Writes;
    };
    int keyReads_ = 0;
    std::optional<KeySwap> keySwap_;
    // Notes one event of that kind (mutex_ held); the swap counted in it happens at its last.
    void CountTowardsSwap(KeySwap::After event);
    std::vector<std::uint32_t> blackList_;
    std::size_t blackListCapacity_ = kBlackListCapacity;
    std::array<std::uint8_t, 6> clock_{0, 0, 12, 1, 1, 26};
    std::vector<FaultPlan> faults_;
    std::vector<std::uint8_t> lateReply_; // a LateReply held for the next request
    std::vector<Refusal> refusals_;
    std::vector<ModbusRequest> requests_;
    struct HoldPoint {
        std::uint16_t coil;
        int count; // the command's count at which the hold begins
        std::uint16_t address;
    };
    std::optional<HoldPoint> holdPoint_;
    bool replyHeld_ = false;
    std::condition_variable heldReleased_;
};

} // namespace devsim
