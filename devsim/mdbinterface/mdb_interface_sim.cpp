/*
 * Builds the simulated interface on a ccTalk slave: handlers answer the simple poll and reads and
 * writes of block 0, and an interceptor runs before each request to decide whether it goes
 * unanswered. `unit_` is the interface on the line, with its record and the writes it took;
 * `PlugIn` and a pull firing in `Intercept` move it into `pulled_`. Every member touching this
 * state takes the slave's mutex, the lock the interceptor runs under.
 */
#include "mdb_interface_sim.h"

#include <mutex>

namespace devsim {

using cctalk::CcTalkSlave;
using cctalk::Reply;
using cctalk::Request;

MdbInterfaceSim::Record MdbInterfaceSim::FactoryRecord() {
    // Big-endian fields: serial (4), mode, currency (2), scaling, decimals, 16 coin values (2).
    Record r{};
    r[0] = 0xA5; // the interface's own first byte, never 0
    r[1] = 0x00;
    r[2] = 0x01;
    r[3] = 0x23;
    r[4] = 0x45;
    r[5] = 1;
    r[6] = 0x19;
    r[7] = 0x78;
    r[8] = 5;
    r[9] = 2;
    // Each value is stored high byte first at record bytes 10 + 2i and 11 + 2i; for example, 255
    // at i = 6 gives bytes 22 and 23 as 0x00 and 0xFF.
    const std::uint16_t coins[] = {1, 2, 4, 10, 20, 40, 255, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    for (std::size_t i = 0; i < 16; ++i) {
        r[10 + 2 * i] = static_cast<std::uint8_t>(coins[i] >> 8);
        r[11 + 2 * i] = static_cast<std::uint8_t>(coins[i] & 0xFF);
    }
    return r;
}

MdbInterfaceSim::MdbInterfaceSim(const PortsDirectory& ports, const std::string& comName)
    : slave_(ports, comName, 2), unit_{FactoryRecord(), {}} {
    {
        std::lock_guard lock(slave_.Mutex());
        slave_.Model().productCode = "MDB INT REV 100";
        slave_.Model().buildCode = "TQ3-MDB";
    }
    slave_.SetHandler(kSimplePoll, [](CcTalkSlave&, const Request&) { return Reply::Ack(); });
    slave_.SetHandler(kReadBlock, [this](CcTalkSlave&, const Request& r) {
        // Only block 0 can be read; another block number or any extra byte is refused with a NAK.
        if (r.data.size() != 1 || r.data[0] != 0) {
            return Reply::Nak();
        }
        return Reply::Ack(std::vector<std::uint8_t>(unit_.record.begin(), unit_.record.end()));
    });
    slave_.SetHandler(kWriteBlock, [this](CcTalkSlave&, const Request& r) { return Store(r); });
    slave_.SetInterceptor([this](CcTalkSlave&, const Request& r) { return Intercept(r); });
    slave_.Start();
}

Reply MdbInterfaceSim::Store(const Request& r) {
    // The block number followed by the 42 record bytes makes 43 data bytes.
    if (r.data.size() != 1 + kRecordSize || r.data[0] != 0) {
        return Reply::Nak();
    }
    unit_.writes.emplace_back(r.data.begin() + 1, r.data.end());
    // Data bytes 0..40 are record bytes 1..41; the last data byte is record byte 0.
    unit_.record[0] = r.data[kRecordSize];
    std::copy(r.data.begin() + 1, r.data.begin() + kRecordSize, unit_.record.begin() + 1);
    return Reply::Ack();
}

bool MdbInterfaceSim::Intercept(const Request& r) {
    // With a header set, requests carrying other headers pass uncounted; with nth 1, the pull
    // fires on the next matching request.
    if (pull_ && (!pull_->header || *pull_->header == r.header) && --pull_->countdown == 0) {
        // Copied before `reset`, which destroys the stored pull.
        const Pull pull = *pull_;
        pull_.reset();
        // Storing before the unit moves to `pulled_` keeps the write in the pulled unit, while the
        // reply is still swallowed.
        if (pull.tookIt && r.header == kWriteBlock) {
            Store(r);
        }
        pulled_.push_back(unit_);
        if (pull.next) {
            unit_ = Unit{*pull.next, {}};
        } else {
            gone_ = true;
        }
        return true;
    }
    // After a pull with no next unit, every request stays unanswered until `Replug` clears
    // `gone_`.
    return gone_;
}

void MdbInterfaceSim::PlugIn(const Record& record) {
    std::lock_guard lock(slave_.Mutex());
    pulled_.push_back(unit_);
    unit_ = Unit{record, {}};
}

void MdbInterfaceSim::PullAt(std::size_t nth, std::optional<Record> next, bool tookIt,
                             std::optional<std::uint8_t> header) {
    std::lock_guard lock(slave_.Mutex());
    pull_ = Pull{nth, std::move(next), tookIt, header};
}

std::vector<MdbInterfaceSim::Unit> MdbInterfaceSim::Pulled() const {
    // `Mutex()` is reached through a non-const slave, so this const member casts to lock it.
    std::lock_guard lock(const_cast<CcTalkSlave&>(slave_).Mutex());
    return pulled_;
}

MdbInterfaceSim::~MdbInterfaceSim() {
    slave_.Stop();
}

MdbInterfaceSim::Record MdbInterfaceSim::GetRecord() const {
    std::lock_guard lock(const_cast<CcTalkSlave&>(slave_).Mutex());
    return unit_.record;
}

void MdbInterfaceSim::SetRecord(const Record& record) {
    std::lock_guard lock(slave_.Mutex());
    unit_.record = record;
}

void MdbInterfaceSim::SetProductCode(const std::string& code) {
    std::lock_guard lock(slave_.Mutex());
    slave_.Model().productCode = code;
}

std::vector<std::vector<std::uint8_t>> MdbInterfaceSim::Writes() const {
    std::lock_guard lock(const_cast<CcTalkSlave&>(slave_).Mutex());
    return unit_.writes;
}

void MdbInterfaceSim::Unplug() {
    slave_.SetEcho(cctalk::Echo::Off);
    std::lock_guard lock(slave_.Device().Mutex());
    slave_.Device().GetFaults().silent = true;
}

void MdbInterfaceSim::Replug() {
    {
        std::lock_guard lock(slave_.Mutex());
        // Clearing `gone_` lets the last unit answer again after a `PullAt` with no next unit.
        gone_ = false;
    }
    {
        std::lock_guard lock(slave_.Device().Mutex());
        slave_.Device().GetFaults().silent = false;
    }
    // Echo comes back last, once replies are no longer silenced.
    slave_.SetEcho(cctalk::Echo::Full);
}

} // namespace devsim
