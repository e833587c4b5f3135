// The tuning bench of the simulated validator: coins waiting to be measured (header 20) and
// the device's own teach mode (202 starts a channel, 201 reports and aborts). The technician's
// hand is the test: it queues the coins that go in and may hold or end a teach.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include <cctalk/cctalk_slave.h>

namespace devsim::validator {

struct ValidatorState;

// The ten values the device measures on one coin (A to L), in host order.
using CoinMeasure = std::array<std::uint16_t, 10>;

struct TuningBench {
    // Coins measured and not yet read; each read of header 20 takes the oldest (read once).
    std::deque<CoinMeasure> measures;
    std::uint32_t measureReads = 0;

    // Teach: the channel being taught (0: none), the coins counted so far and the status the
    // device reports (252 aborted, 253 error, 254 in progress, 255 completed).
    std::uint8_t teachChannel = 0;
    std::uint8_t teachPosition = 0;
    std::uint8_t teachStatus = 255;
    // Coins the technician inserts while a teach runs: one goes in before every status poll.
    std::deque<CoinMeasure> teachCoins;
    // While set, a poll with no coin left keeps the teach in progress.
    bool holdTeach = false;
    // The next poll of a running teach ends it with this status (for instance 253).
    std::optional<std::uint8_t> teachOutcome;
    std::uint32_t teachStarts = 0;
    std::uint32_t teachAborts = 0; // status requests with mode 1

    // A technician at the bench (the devsim program): while set, a coin of `handCoin`'s kind
    // (each value spread by up to +/- 2 %) goes in every fourth measurement request when none
    // is waiting, and a teach takes one such coin a poll until five have gone in.
    bool handFeeds = false;
    CoinMeasure handCoin{1800, 2400, 1500, 2100, 900, 3200, 2800, 1200, 2600, 1900};
    std::uint32_t handCoins = 0;

    // Window limits of the coins taught so far.
    CoinMeasure taughtLow{};
    CoinMeasure taughtHigh{};
};

// Installs headers 20, 201 and 202 on `slave`; a completed teach writes its windows into
// `state`'s channel record. The slave's mutex guards `bench` as it guards `state`.
void InstallTuningBench(cctalk::CcTalkSlave& slave, ValidatorState& state, TuningBench& bench);

} // namespace devsim::validator
