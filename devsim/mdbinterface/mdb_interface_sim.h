// A coin-validator-to-MDB interface as its ccTalk master sees it: a slave at address 2 that
// answers a simple poll, tells its product code ("MDB INT REV 100") and a build code that no
// coin validator has, and keeps its whole configuration in data block 0, a record of 42
// bytes. A write of that block carries the record from its second byte on and then its first
// byte; the interface stores it back in the order a read returns it.
//
// Faults go through the slave's scripts (Slave().Script(header, ...)); Unplug() makes the
// line dead (no echo, no reply) until Replug().
#pragma once

#include <cctalk/cctalk_slave.h>

#include <array>
#include <cstdint>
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

    // The record as the interface holds it (read order).
    Record GetRecord() const;
    void SetRecord(const Record& record);
    void SetProductCode(const std::string& code);
    // The data bytes of every write of block 0 that reached the interface, in order.
    std::vector<std::vector<std::uint8_t>> Writes() const;

    // Unplugged: the line neither echoes nor answers. Replug: all as before.
    void Unplug();
    void Replug();

    // The record a fresh interface holds: serial number 0x00012345, Binary mode, currency
    // 0x1978, base value 0.05 (scaling factor 5, 2 decimal places) and a few coins.
    static Record FactoryRecord();

private:
    cctalk::CcTalkSlave slave_;
    Record record_;
    std::vector<std::vector<std::uint8_t>> writes_;
};

} // namespace devsim
