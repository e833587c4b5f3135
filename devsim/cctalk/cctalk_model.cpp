/*
 * Holds the behaviour of a simulated ccTalk coin acceptor. SlaveModel methods record coin events
 * into counters and a five-slot event queue. StandardHandlers builds the header-to-handler table,
 * where each handler gets the slave and the decoded request and returns the Reply. Small adapters
 * turn a model read into an acknowledgement with data, or a model write into a plain
 * acknowledgement, so most entries are one-line lambdas over the slave's model.
 */
#include "cctalk_model.h"

#include "cctalk_slave.h"

#include <algorithm>

namespace devsim::cctalk {
namespace {

// Buffered-credit replies always report this many result pairs, padding missing events with zero
// pairs.
constexpr std::size_t kEventSlots = 5;

std::vector<std::uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// Low byte first: 0x030201 becomes 01 02 03.
std::vector<std::uint8_t> ThreeBytes(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16)};
}

template <std::size_t N> std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

// Handlers that take an argument read it from the first data byte, falling back to a default when
// the request carries none.
std::uint8_t FirstOr(const Request& r, std::uint8_t fallback) {
    return r.data.empty() ? fallback : r.data[0];
}

// A handler that answers with what `make` builds from the model.
template <typename Make> Handler Answer(Make make) {
    // `make` runs on the slave's model at request time, so each reply reflects the current state.
    return [make](CcTalkSlave& slave, const Request&) { return Reply::Ack(make(slave.Model())); };
}

// A handler that hands the request to `apply` and acknowledges.
template <typename Apply> Handler Store(Apply apply) {
    return [apply](CcTalkSlave& slave, const Request& r) {
        apply(slave.Model(), r);
        return Reply::Ack();
    };
}

Handler Acknowledge() {
    return [](CcTalkSlave&, const Request&) { return Reply::Ack(); };
}

} // namespace

void SlaveModel::AcceptCoin(std::uint8_t credit, std::uint8_t sorterPath) {
    ++acceptCounter;
    RecordEvent({credit, sorterPath});
}

void SlaveModel::RejectCoin(std::uint8_t errorCode) {
    ++rejectCounter;
    RecordEvent({0, errorCode});
}

void SlaveModel::RecordEvent(CoinEvent event) {
    ++insertionCounter;
    // The counter runs from 1 to 255 and skips 0 when it wraps: after 255 events it reads 255, and
    // the 256th makes it 1.
    eventCounter = eventCounter == 255 ? 1 : eventCounter + 1; // 0 only after a reset
    events.push_front(event);
    // The newest event goes to the front, and the oldest is dropped once more than five are held.
    if (events.size() > kEventSlots) {
        events.pop_back();
    }
}

std::vector<std::uint8_t> SlaveModel::BufferedCredit() const {
    // The reply is the event counter followed by five result pairs, newest first, 11 bytes in all.
    std::vector<std::uint8_t> out{eventCounter};
    for (std::size_t i = 0; i < kEventSlots; ++i) {
        const CoinEvent e = i < events.size() ? events[i] : CoinEvent{0, 0};
        out.push_back(e.resultA);
        out.push_back(e.resultB);
    }
    return out;
}

std::map<std::uint8_t, Handler> StandardHandlers() {
    using M = SlaveModel;
    std::map<std::uint8_t, Handler> h;
    // Identification.
    h[246] = Answer([](M& m) { return Text(m.manufacturer); });
    h[245] = Answer([](M& m) { return Text(m.equipmentCategory); });
    h[244] = Answer([](M& m) { return Text(m.productCode); });
    h[241] = Answer([](M& m) { return Text(m.softwareRevision); });
    h[192] = Answer([](M& m) { return Text(m.buildCode); });
    h[170] = Answer([](M& m) { return Text(m.baseYear); });
    h[242] = Answer([](M& m) { return ThreeBytes(m.serialNumber); });
    h[243] = Answer([](M& m) { return std::vector<std::uint8_t>{m.databaseVersion}; });
    h[4] = Answer([](M& m) { return Bytes(m.commsRevision); });
    h[156] = Answer([](M& m) { return Bytes(m.countryScalingFactor); });
    h[197] = Answer([](M& m) { return Bytes(m.romChecksum); });
    h[196] = Answer([](M& m) { return Bytes(m.creationDate); });
    h[195] = Answer([](M& m) { return Bytes(m.modificationDate); });
    h[216] = Answer([](M& m) { return Bytes(m.dataStorage); });
    // Status.
    h[254] = Acknowledge();
    h[248] = Answer([](M& m) { return std::vector<std::uint8_t>{m.status}; });
    h[249] = Answer([](M& m) { return Bytes(m.pollingPriority); });
    h[236] = Answer([](M& m) { return std::vector<std::uint8_t>{m.optoStates}; });
    h[213] = Answer([](M& m) { return std::vector<std::uint8_t>{m.optionFlag}; });
    h[169] = Answer([](M& m) { return std::vector<std::uint8_t>{m.addressMode}; });
    h[232] = Answer([](M& m) { return std::vector<std::uint8_t>{m.selfCheckFault}; });
    h[2] = Answer([](M& m) { return Bytes(m.commsStatus); });
    h[3] = Store([](M& m, const Request&) { m.commsStatus = {}; });
    // Header 1 clears the event counter and queue but leaves the insertion, accept and reject
    // counters unchanged.
    h[1] = Store([](M& m, const Request&) {
        m.eventCounter = 0;
        m.events.clear();
    });
    h[198] = Acknowledge();
    h[172] = Acknowledge();
    // Credit and counters.
    h[229] = Answer([](M& m) { return m.BufferedCredit(); });
    h[226] = Answer([](M& m) { return ThreeBytes(m.insertionCounter); });
    h[225] = Answer([](M& m) { return ThreeBytes(m.acceptCounter); });
    h[194] = Answer([](M& m) { return ThreeBytes(m.rejectCounter); });
    h[193] = Answer([](M& m) { return ThreeBytes(m.fraudCounter); });
    // Inhibits and sorting.
    h[231] = Store([](M& m, const Request& r) { m.inhibitMask = r.data; });
    h[230] = Answer([](M& m) { return m.inhibitMask; });
    // Only bit 0 of the argument is kept; an empty request sets it to 0.
    h[228] = Store([](M& m, const Request& r) { m.masterInhibit = FirstOr(r, 0) & 1; });
    h[227] = Answer([](M& m) { return std::vector<std::uint8_t>{m.masterInhibit}; });
    h[222] = Store([](M& m, const Request& r) { m.sorterOverride = FirstOr(r, 0xFF); });
    h[221] = Answer([](M& m) { return std::vector<std::uint8_t>{m.sorterOverride}; });
    h[189] = Store([](M& m, const Request& r) { m.defaultSorterPath = FirstOr(r, 1); });
    h[188] = Answer([](M& m) { return std::vector<std::uint8_t>{m.defaultSorterPath}; });
    h[210] = Store([](M& m, const Request& r) {
        // The first byte selects the entry and the remaining bytes are stored. With an empty
        // request, entry 0 receives an empty vector, because the begin offset is clamped to the
        // data size.
        m.sorterPaths[FirstOr(r, 0)].assign(
            r.data.begin() + std::min<std::size_t>(1, r.data.size()), r.data.end());
    });
    h[209] = [](CcTalkSlave& s, const Request& r) {
        // operator[] creates an empty entry for an unknown index, so reading an unset index
        // answers with no data bytes.
        return Reply::Ack(s.Model().sorterPaths[FirstOr(r, 0)]);
    };
    h[185] = Store([](M& m, const Request& r) {
        m.coinIds[FirstOr(r, 0)].assign(r.data.begin() + std::min<std::size_t>(1, r.data.size()),
                                        r.data.end());
    });
    h[184] = [](CcTalkSlave& s, const Request& r) {
        return Reply::Ack(s.Model().coinIds[FirstOr(r, 0)]);
    };
    // Outputs.
    h[240] = Store([](M& m, const Request& r) { m.lastOutputs = FirstOr(r, 0); });
    h[238] = Store([](M& m, const Request& r) { m.lastOutputs = FirstOr(r, 0); });
    h[233] = Store([](M& m, const Request& r) { m.lastOutputs = FirstOr(r, 0); });
    // Data blocks.
    h[214] = Store([](M& m, const Request& r) {
        m.dataBlocks[FirstOr(r, 0)].assign(r.data.begin() + std::min<std::size_t>(1, r.data.size()),
                                           r.data.end());
    });
    h[215] = [](CcTalkSlave& s, const Request& r) {
        return Reply::Ack(s.Model().dataBlocks[FirstOr(r, 0)]);
    };
    // Teaching.
    h[202] = Store([](M& m, const Request& r) {
        m.teachPosition = FirstOr(r, 0);
        // The status stays 254 until something else changes teachStatus; the model starts it at
        // 252.
        m.teachStatus = 254; // teaching
    });
    h[201] = Answer([](M& m) { return std::vector<std::uint8_t>{m.teachPosition, m.teachStatus}; });
    // Link: acknowledge from the old address / at the old speed, then change.
    h[251] = Store([](M& m, const Request& r) { m.address = FirstOr(r, m.address); });
    h[97] = [](CcTalkSlave& s, const Request& r) {
        const std::uint8_t index = FirstOr(r, 0);
        // An index past the five-entry speed table is refused with a NAK and the speed stays
        // unchanged; index 4 selects 115200.
        if (index >= std::size(kSlaveBauds)) {
            return Reply::Nak();
        }
        s.Model().baudIndex = index;
        return Reply::Ack();
    };
    return h;
}

} // namespace devsim::cctalk
