// A coin-validator-to-MDB interface as its ccTalk master sees it: a slave at address 2 that
// answers a simple poll, tells its product code ("MDB INT REV 100") and a build code that no
// coin validator has, and keeps its whole configuration in data block 0, a record of 42
// bytes. A write of that block carries the record from its second byte on and then its first
// byte; the interface stores it back in the order a read returns it.
//
// Faults go through the slave's scripts (Slave().Script(header, ...)); Unplug() makes the
// line dead (no echo, no reply) until Replug(). PlugIn() and PullAt() put another interface
// (another record, with writes of its own) on the line, at once or at a given exchange.
#pragma once

#include <cctalk/cctalk_slave.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

class MdbInterfaceSim {
public:
    static constexpr std::size_t kRecordSize = 42;
    using Record = std::array<std::uint8_t, kRecordSize>;

    // ccTalk headers the interface answers.
    static constexpr std::uint8_t kSimplePoll = 254;
    static constexpr std::uint8_t kProductCode = 244;
    static constexpr std::uint8_t kBuildCode = 192;
    static constexpr std::uint8_t kReadBlock = 215;
    static constexpr std::uint8_t kWriteBlock = 214;

    // Answers from construction on.
    MdbInterfaceSim(const PortsDirectory& ports, const std::string& comName);
    ~MdbInterfaceSim();

    cctalk::CcTalkSlave& Slave() { return slave_; }

    // One interface: its record and the data bytes of every write of block 0 it took.
    struct Unit {
        Record record;
        std::vector<std::vector<std::uint8_t>> writes;
    };

    // The record as the interface on the line holds it (read order).
    Record GetRecord() const;
    void SetRecord(const Record& record);
    void SetProductCode(const std::string& code);
    // The data bytes of every write of block 0 that reached the interface on the line, in order.
    std::vector<std::vector<std::uint8_t>> Writes() const;

    // The interface on the line is taken out and another one, holding `record` and no writes,
    // is put in its place.
    void PlugIn(const Record& record);
    // The interface on the line is taken out while the `nth` request from now on (1: the
    // next; with `header`, the nth with that header) is on the line: it goes unanswered. With
    // `tookIt` a write of block 0 was stored before it went (its reply is what got lost). From the
    // next request on `next` answers, or nothing does when there is none, until Replug.
    void PullAt(std::size_t nth, std::optional<Record> next, bool tookIt = false,
                std::optional<std::uint8_t> header = std::nullopt);
    // The interfaces taken out so far, oldest first, as they were then.
    std::vector<Unit> Pulled() const;

    // Unplugged: the line neither echoes nor answers. Replug: all as before.
    void Unplug();
    void Replug();

    // The record a fresh interface holds: serial number 0x00012345, Binary mode, currency
    // 0x1978, base value 0.05 (scaling factor 5, 2 decimal places) and a few coins.
    static Record FactoryRecord();

private:
    // The handler of a write of block 0.
    cctalk::Reply Store(const cctalk::Request& r);
    // Runs for every request, the slave's lock held: true when it goes unanswered.
    bool Intercept(const cctalk::Request& r);

    cctalk::CcTalkSlave slave_;
    Unit unit_; // the one on the line
    std::vector<Unit> pulled_;
    struct Pull {
        std::size_t countdown;
        std::optional<Record> next;
        bool tookIt;
        std::optional<std::uint8_t> header;
    };
    std::optional<Pull> pull_;
    bool gone_ = false; // pulled out with nothing in its place
};

} // namespace devsim
