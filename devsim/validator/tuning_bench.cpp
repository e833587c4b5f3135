/*
 * Simulates a coin validator's teach-and-measure bench over ccTalk. Three handlers on the slave
 * share the ValidatorState and TuningBench by reference, so both must outlive the slave's use of
 * them. Header 202 starts teaching a channel. Each mode-0 poll on header 201 takes in at most one
 * queued coin and reports position and status; the final poll stores the taught windows. Header 20
 * hands out queued measurements, and with handFeeds set both paths make up coins from
 * bench.handCoin.
 */
#include "validator/tuning_bench.h"

#include <algorithm>
#include <vector>

#include "validator/validator_sim.h"

namespace devsim::validator {
namespace {

using cctalk::CcTalkSlave;
using cctalk::Reply;
using cctalk::Request;

// Teach status codes, sent as the second byte of every header 201 reply.
constexpr std::uint8_t kAborted = 252;
constexpr std::uint8_t kError = 253;
constexpr std::uint8_t kInProgress = 254;
constexpr std::uint8_t kCompleted = 255;

// Appends v high byte first.
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// The windows [lowest, highest] of the coins taught, big-endian, into the channel's record;
// coin id and options stay.
void StoreTaughtWindows(ValidatorState& state, const TuningBench& bench) {
    auto& record = state.channels[bench.teachChannel - 1];
    for (std::size_t q = 0; q < bench.taughtLow.size(); ++q) {
        record[4 * q] = std::uint8_t(bench.taughtLow[q] >> 8);
        record[4 * q + 1] = std::uint8_t(bench.taughtLow[q]);
        record[4 * q + 2] = std::uint8_t(bench.taughtHigh[q] >> 8);
        record[4 * q + 3] = std::uint8_t(bench.taughtHigh[q]);
    }
}

// The next coin the technician's hand drops: the same kind, spread a little (repeatably).
CoinMeasure HandCoin(TuningBench& bench) {
    CoinMeasure coin = bench.handCoin;
    const std::uint32_t n = ++bench.handCoins;
    for (std::size_t q = 0; q < coin.size(); ++q) {
        // For example, n=1 and q=0 give 7%9=7, so step is 3 and 1000 becomes 1000+3000/200=1015;
        // the spread stays within ±2% and repeats with the coin count.
        const int step = int((n * 7 + q * 3) % 9) - 4; // -4..4
        coin[q] = std::uint16_t(coin[q] + coin[q] * step / 200);
    }
    return coin;
}

constexpr std::uint8_t kHandTeachCoins = 5;

void PollRunningTeach(ValidatorState& state, TuningBench& bench) {
    // A coin is made up only when none is queued and fewer than five went in, so a hand-fed teach
    // completes on the poll after the fifth coin.
    if (bench.handFeeds && bench.teachCoins.empty() && bench.teachPosition < kHandTeachCoins) {
        bench.teachCoins.push_back(HandCoin(bench));
    }
    // A preset outcome wins over queued coins and is used once.
    if (bench.teachOutcome) {
        bench.teachStatus = *bench.teachOutcome;
        bench.teachOutcome.reset();
    } else if (!bench.teachCoins.empty()) {
        const CoinMeasure coin = bench.teachCoins.front();
        bench.teachCoins.pop_front();
        for (std::size_t q = 0; q < coin.size(); ++q) {
            // The first coin sets both bounds; later coins only widen them.
            bench.taughtLow[q] =
                bench.teachPosition == 0 ? coin[q] : std::min(bench.taughtLow[q], coin[q]);
            bench.taughtHigh[q] =
                bench.teachPosition == 0 ? coin[q] : std::max(bench.taughtHigh[q], coin[q]);
        }
        ++bench.teachPosition;
        // Returning here keeps teachChannel set, so the next poll goes on teaching.
        return;
    } else if (bench.holdTeach) {
        return;
    } else if (bench.teachPosition == 0) {
        bench.teachStatus = kError; // nothing went in
    } else {
        StoreTaughtWindows(state, bench);
        bench.teachStatus = kCompleted;
    }
    // Every ending clears the channel, so later polls only report the last status.
    bench.teachChannel = 0;
}

} // namespace

void InstallTuningBench(CcTalkSlave& slave, ValidatorState& state, TuningBench& bench) {
    // The last coin's measurement: byte 0 set when one was waiting, then A to L big-endian.
    slave.SetHandler(20, [&state, &bench](CcTalkSlave&, const Request& r) {
        state.measureFlag = r.data.empty() ? 0 : r.data[0];
        ++bench.measureReads;
        // Hand feeding offers a coin only on every fourth read, and only while nothing is queued.
        if (bench.handFeeds && bench.measures.empty() && bench.measureReads % 4 == 0) {
            bench.measures.push_back(HandCoin(bench));
        }
        std::vector<std::uint8_t> out;
        if (bench.measures.empty()) {
            out.assign(21, 0);
            return Reply::Ack(out);
        }
        out.push_back(1);
        for (std::uint16_t v : bench.measures.front()) {
            PutWord(out, v);
        }
        bench.measures.pop_front();
        return Reply::Ack(out);
    });
    slave.SetHandler(202, [&bench](CcTalkSlave&, const Request& r) {
        // The channel byte must be 1..64 because it is later stored at channels[channel - 1]. A
        // restart resets the position but not the bounds, which the first coin then overwrites.
        if (r.data.size() != 1 || r.data[0] == 0 || r.data[0] > 64) {
            return Reply::Nak();
        }
        ++bench.teachStarts;
        bench.teachChannel = r.data[0];
        bench.teachPosition = 0;
        bench.teachStatus = kInProgress;
        return Reply::Ack();
    });
    slave.SetHandler(201, [&state, &bench](CcTalkSlave&, const Request& r) {
        // A missing mode counts as 0. Mode 0 with no teach running only reports; any mode other
        // than 0 or 1 gets a NAK.
        const std::uint8_t mode = r.data.empty() ? 0 : r.data[0];
        if (mode == 1) {
            ++bench.teachAborts;
            bench.teachChannel = 0;
            bench.teachStatus = kAborted;
        } else if (mode == 0 && bench.teachChannel != 0) {
            PollRunningTeach(state, bench);
        } else if (mode != 0) {
            return Reply::Nak();
        }
        return Reply::Ack({bench.teachPosition, bench.teachStatus});
    });
}

} // namespace devsim::validator
