/*
 * Simulates a coin validator as a ccTalk slave beside a framed bootloader, both on one restarting
 * device, so that switching between COM1 and COM2 chooses which of them answers. The constructor
 * zero-fills every stored field from kFields and numbers the 64 channel records, then applies a
 * preset and installs the handlers: generic read and write handlers per kFields row, then
 * channels, normalisation, data blocks, coins, test bench and tuning bench. It installs the
 * request gate before starting the slave. Every request then passes HearRequest, which uses
 * ChangesUnit to count changing requests and to run a planned swap or silence. Public methods lock
 * the slave's mutex around the state and model the handlers share.
 */
#include "validator/validator_sim.h"

#include <algorithm>
#include <array>

namespace devsim::validator {
namespace {

using cctalk::CcTalkSlave;
using cctalk::Reply;
using cctalk::Request;

// Order matters: index 0 serves the two-argument constructor and ValidatorSimPreset<N> indexes
// this table. Entries that stop early take the struct's defaults: 16 coin channels,
// kCcTalkOptionWord, and a second word of all ones.
constexpr std::array kPresets{
    ValidatorPreset{"validator",
                    "coin validator, professional model (ccTalk 9600, bootloader 38400)", "QV7PRO",
                    "QV4 HD PRO", "02.01.30", "QV4HD-2.13", 8, 64},
    ValidatorPreset{"validator-full", "coin validator, full model, oldest firmware with option 2",
                    "QV4HDC", "QV4 HD FLL", "00.00.97", "QV4HD-0.97", 4},
    ValidatorPreset{"validator-restricted", "coin validator, restricted model, older firmware",
                    "QV4XCC", "QV4 HD ITA", "00.00.96", "QV4HD-0.96", 4, 16,
                    ValidatorPreset::kRestrictedOptionWord},
    ValidatorPreset{"validator-kg", "coin validator inside a change-giver", "QV7-KG", "KG6 VAL",
                    "02.01.16", "KG6-2.116", 4, 16, ValidatorPreset::kChangeGiverOptionWord},
    ValidatorPreset{"validator-t", "coin validator, T variant", "QV7TPR", "QV4 HD TPR", "00.00.06",
                    "QV4HD-T0.06", 8, 16, ValidatorPreset::kTimerOptionWord},
};

// A stored field: the header that reads it, the header that writes it (0: none), and its
// bytes at power-on.
struct FieldRow {
    const char* name;
    std::uint8_t readHeader;
    std::uint8_t writeHeader;
    // Number of zero bytes the field holds at construction. Later writes store whatever length
    // arrives, so nothing enforces this size afterwards.
    std::size_t size;
};

// Drives both InstallHandlers, which gives a read handler to each nonzero readHeader and a write
// handler to each nonzero writeHeader, and ChangesUnit, where every nonzero writeHeader counts as
// changing. Headers 21 and 79 get a read handler here and are registered again later by
// InstallTestBenchHandlers and InstallCoinHandlers.
constexpr FieldRow kFields[] = {
    {"option", 29, 28, 4},
    {"option2", 87, 88, 4},
    {"aux", 25, 24, 10},
    {"t-params", 85, 86, 17},
    {"k52-params", 77, 78, 13},
    {"coin-values", 75, 76, 32},
    {"base-values", 73, 74, 9},
    {"db-version-ext", 69, 70, 5},
    {"parallel-key", 63, 64, 3},
    {"sep-times", 54, 55, 16},
    {"sep-actuation", 52, 53, 8},
    {"country-code", 35, 32, 2},
    {"reference", 26, 27, 14},
    {"virtual-dip", 80, 81, 2},
    {"deck-open-credit", 91, 90, 1},
    {"enable-coin", 83, 84, 1},
    {"channel-type", 71, 72, 1},
    {"jam-time", 67, 68, 1},
    {"watchdog", 65, 66, 1},
    {"parallel-time", 47, 46, 1},
    {"fish", 37, 36, 2},
    {"crc-coding", 34, 31, 2},
    {"rest", 21, 0, 14},
    {"first-cfg", 51, 0, 1},
    {"temperature", 50, 0, 1},
    {"inputs", 44, 0, 1},
    {"challenge", 48, 0, 8},
    {"firmware", 82, 0, 8},
    {"polling-priority", 0, 38, 1},
    {"db-version", 0, 39, 1},
    {"led", 0, 42, 1},
    {"max-current", 0, 41, 1},
    {"outputs", 0, 43, 2},
    {"challenge-response", 0, 49, 8},
    {"credit-counter", 79, 0, 4},
};

// What changes a validator when it reaches it: a write of a stored value, a reset, a teach,
// a normalisation, a data block or channel upload, a coin's identity or the inhibits, a test
// that drives its outputs, a counter reset. The stored values' writers come from kFields.
constexpr std::uint8_t kChangingHeaders[] = {1,   3,   23,  30,  33,  45,  56,  89,  96,
                                             198, 210, 183, 185, 189, 202, 214, 218, 219,
                                             222, 228, 231, 233, 238, 240, 255};

// Header 79 is handled first because it has no writeHeader; only its {255} form, which zeroes the
// counter, counts. For example, {79, data {0}} gives false and {79, data {255}} gives true. Header
// 28 matches the option row's writer and gives true, while its reader, 29, gives false.
bool ChangesUnit(const Request& request) {
    if (request.header == 79) {
        return !request.data.empty() && request.data[0] == 255; // resets the credit counter
    }
    for (const FieldRow& row : kFields) {
        // The nonzero test keeps a request with header 0 from matching the read-only rows, whose
        // writeHeader is 0.
        if (row.writeHeader != 0 && row.writeHeader == request.header) {
            return true;
        }
    }
    return std::find(std::begin(kChangingHeaders), std::end(kChangingHeaders), request.header) !=
           std::end(kChangingHeaders);
}

// The string's characters as bytes, with no terminator.
std::vector<std::uint8_t> Text(std::string_view s) {
    return {s.begin(), s.end()};
}

} // namespace

std::span<const ValidatorPreset> ValidatorPresets() {
    return kPresets;
}

// Returns a pointer into the static table, valid for the whole program, or nullptr when no preset
// has that name.
const ValidatorPreset* FindValidatorPreset(std::string_view name) {
    for (const ValidatorPreset& p : kPresets) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

ValidatorSim::ValidatorSim(const PortsDirectory& ports, const std::string& comName)
    : ValidatorSim(ports, comName, kPresets[0]) {}

// device_ is declared before slave_ and bootloader_, so it exists before they attach to its inside
// ports: the application on COM1 and the bootloader on COM2.
ValidatorSim::ValidatorSim(const PortsDirectory& ports, const std::string& comName,
                           const ValidatorPreset& preset)
    : device_(ports, comName), slave_(std::make_unique<CcTalkSlave>(device_.Inside(), "COM1")),
      bootloader_(std::make_unique<FramedBootloaderSim>(device_.Inside(), "COM2")) {
    // Every field gets its row size in zeros before ApplyPreset and SetAuxiliaryData overwrite
    // firmware, option, option2 and aux.
    for (const FieldRow& row : kFields) {
        state_.fields[row.name] = std::vector<std::uint8_t>(row.size, 0);
    }
    for (std::size_t c = 0; c < state_.channels.size(); ++c) {
        state_.channels[c].fill(0);
        // Byte 0 of each record is its channel number, 1..64; index 0 holds 1.
        state_.channels[c][0] = static_cast<std::uint8_t>(c + 1);
    }
    slave_->Model().baseYear = "2000";
    ApplyPreset(preset);
    // Programmed on 12/3 at year offset 13, produced on 5/2 at offset 12; the serial 1234567 lands
    // big-endian in aux bytes 6..9.
    SetAuxiliaryData(12, 3, 13, 5, 2, 12, 1234567);
    slave_->SetCheckLineSpeed(true); // a ccTalk UART at 9600 hears nothing at 38400
    InstallHandlers();
    InstallTestBenchHandlers();
    InstallTuningBench(*slave_, state_, tuning_);
    // Installed before Start, so no request is ever answered without passing HearRequest; a false
    // return drops the request.
    slave_->SetRequestGate([this](const Request& request) { return HearRequest(request); });
    slave_->Start();
    device_.SwitchTo("COM1");
}

ValidatorSim::~ValidatorSim() {
    // Stops the slave before the members its handlers reach through `this` are destroyed.
    slave_->Stop();
}

// Takes the slave's mutex itself, so callers must not already hold it.
void ValidatorSim::ApplyPreset(const ValidatorPreset& preset) {
    std::lock_guard lock(slave_->Mutex());
    cctalk::SlaveModel& m = slave_->Model();
    m.productCode = std::string(preset.productCode);
    m.buildCode = std::string(preset.buildCode);
    m.softwareRevision = std::string(preset.softwareRevision);
    state_.fields["firmware"] = Text(preset.firmwareRevision);
    // Read by the inhibit-mask handlers on each request, so a later ApplyPreset changes the mask
    // length.
    coinChannels_ = preset.coinChannels;
    const auto bigEndian = [](std::uint32_t w) {
        return std::vector<std::uint8_t>{
            static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
            static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
    };
    // Most significant byte first: kCcTalkOptionWord 0xD07FF8FF becomes {0xD0, 0x7F, 0xF8, 0xFF}.
    state_.fields["option"] = bigEndian(preset.optionWord);
    state_.fields["option2"] = bigEndian(preset.optionWord2);
    for (std::uint8_t coin = 1; coin <= 64; ++coin) {
        m.coinIds[coin] = Text("      ");
    }
    // Clearing drops any entries beyond coins 1..64; the loop below refills each coin with
    // sorterPathBytes entries.
    m.sorterPaths.clear();
    for (std::uint8_t coin = 1; coin <= 64; ++coin) {
        std::vector<std::uint8_t> paths(preset.sorterPathBytes);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // Paths cycle through 1..8. For coin 1 with 4 bytes this gives 2, 3, 4, 5; for coin 7
            // at i = 1, (7 + 1) % 8 = 0 gives path 1.
            paths[i] = static_cast<std::uint8_t>(1 + (coin + i) % 8);
        }
        m.sorterPaths[coin] = paths;
    }
}

void ValidatorSim::SetAuxiliaryData(std::uint8_t progDay, std::uint8_t progMonth,
                                    std::uint8_t progYear, std::uint8_t prodDay,
                                    std::uint8_t prodMonth, std::uint8_t prodYear,
                                    std::uint32_t serial) {
    // Ten bytes, matching the aux row: six date bytes, then the serial big-endian. This goes
    // through SetField, which takes the lock.
    SetField("aux",
             {progDay, progMonth, progYear, prodDay, prodMonth, prodYear,
              static_cast<std::uint8_t>(serial >> 24), static_cast<std::uint8_t>(serial >> 16),
              static_cast<std::uint8_t>(serial >> 8), static_cast<std::uint8_t>(serial)});
}

// Returns a copy taken under the lock. An unknown name inserts and returns an empty entry.
std::vector<std::uint8_t> ValidatorSim::Field(const std::string& name) {
    std::lock_guard lock(slave_->Mutex());
    return state_.fields[name];
}

void ValidatorSim::SetField(const std::string& name, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(slave_->Mutex());
    state_.fields[name] = std::move(bytes);
}

// The names checked are the kFields names plus "channel", "self-check", "rom-checksum" and
// "events". A name never set reads as false.
void ValidatorSim::FailField(const std::string& name, bool fail) {
    std::lock_guard lock(slave_->Mutex());
    failing_[name] = fail;
}

void ValidatorSim::InstallHandlers() {
    for (const FieldRow& row : kFields) {
        // Each lambda keeps its own copy of the name, which is also the key into state_.fields and
        // failing_.
        const std::string name = row.name;
        if (row.readHeader != 0) {
            slave_->SetHandler(row.readHeader, [this, name](CcTalkSlave&, const Request&) {
                return failing_[name] ? Reply::Nak() : Reply::Ack(state_.fields[name]);
            });
        }
        if (row.writeHeader != 0) {
            slave_->SetHandler(row.writeHeader, [this, name](CcTalkSlave& slave, const Request& r) {
                if (failing_[name]) {
                    return Reply::Nak();
                }
                // The bytes are stored as sent, of any length, replacing the power-on size.
                state_.fields[name] = r.data;
                if (name == "polling-priority" && r.data.size() == 1) {
                    // The maker's write sets the priority the standard request reports, in
                    // units of 10 ms.
                    slave.Model().pollingPriority = {2, r.data[0]};
                }
                return Reply::Ack();
            });
        }
    }
    // Channel records, selected by number 1..64.
    slave_->SetHandler(22, [this](CcTalkSlave&, const Request& r) {
        // NAK unless exactly one byte in 1..64. The reply is that channel's 42-byte record.
        if (failing_["channel"] || r.data.size() != 1 || r.data[0] == 0 || r.data[0] > 64) {
            return Reply::Nak();
        }
        const auto& c = state_.channels[r.data[0] - 1];
        return Reply::Ack({c.begin(), c.end()});
    });
    slave_->SetHandler(96, [this](CcTalkSlave&, const Request& r) {
        // Empty data counts as mode 0. Mode 0 starts a normalisation and discards earlier blocks.
        // Any other mode ends `normalising`, and only mode 1 computes.
        state_.normalisationMode = r.data.empty() ? 0 : r.data[0];
        state_.normalising = state_.normalisationMode == 0;
        if (state_.normalisationMode == 0) {
            state_.normalisationBlocks.clear();
        } else if (state_.normalisationMode == 1) {
            // Computing a normalisation moves the coin channels' windows.
            ++state_.normalisations;
            // Only the first 62 channels move; byte 1 of each wraps from 255 to 0.
            for (std::size_t c = 0; c < 62; ++c) {
                ++state_.channels[c][1];
            }
            // The reply waits computeDelayMs before it goes out.
            return Reply::Ack().After(state_.computeDelayMs);
        }
        return Reply::Ack();
    });
    slave_->SetHandler(183, [this](CcTalkSlave&, const Request& r) {
        state_.windowData = r.data;
        // A whole channel record: a zero byte, the channel number, its 42 bytes.
        if (r.data.size() == 44 && r.data[1] >= 1 && r.data[1] <= 64) {
            std::copy(r.data.begin() + 2, r.data.end(), state_.channels[r.data[1] - 1].begin());
        }
        return Reply::Ack();
    });
    // Data blocks within the storage the device reports (readable and writable block counts
    // and sizes, settable in the model); a block never written reads as zeros.
    slave_->SetHandler(215, [](CcTalkSlave& s, const Request& r) {
        const auto& storage = s.Model().dataStorage;
        // storage[1] is the number of readable blocks and storage[2] the readable block size. The
        // block is zero-padded, or cut, to that size.
        if (r.data.size() != 1 || r.data[0] >= storage[1]) {
            return Reply::Nak();
        }
        std::vector<std::uint8_t> block = s.Model().dataBlocks[r.data[0]];
        block.resize(storage[2], 0);
        return Reply::Ack(block);
    });
    slave_->SetHandler(214, [this](CcTalkSlave& s, const Request& r) {
        // After a normalisation start the device takes 64-byte normalisation blocks.
        if (state_.normalising && r.data.size() == 65) {
            state_.normalisationBlocks[r.data[0]].assign(r.data.begin() + 1, r.data.end());
            return Reply::Ack();
        }
        const auto& storage = s.Model().dataStorage;
        // Otherwise the index must be below storage[3] and the payload exactly storage[4] bytes.
        if (r.data.empty() || r.data[0] >= storage[3] || r.data.size() - 1 != storage[4]) {
            return Reply::Nak();
        }
        s.Model().dataBlocks[r.data[0]].assign(r.data.begin() + 1, r.data.end());
        return Reply::Ack();
    });
    slave_->SetHandler(1, [this](CcTalkSlave&, const Request&) {
        ++state_.resets;
        return Reply::Ack();
    });
    // These headers are only acknowledged; they stay in kChangingHeaders, so HearRequest still
    // counts them.
    for (std::uint8_t header : {56, 45, 33, 30, 23}) {
        slave_->SetHandler(header, [](CcTalkSlave&, const Request&) { return Reply::Ack(); });
    }
    InstallCoinHandlers();
}

// ---- Coins: the inhibit mask has a bit per coin channel (2 or 8 bytes); the credit counter
// is read (0) or reset and read (255); the country scaling factor can be written.
void ValidatorSim::InstallCoinHandlers() {
    // Reads the option field on every call, so a write to header 28 changes the mask length at
    // once. option[0] is the top byte, and its 0x04 bit is bit 26. With kCcTalkOptionWord, 0xD0 &
    // 0x04 = 0 gives 8 bytes; with kChangeGiverOptionWord, 0xFE & 0x04 = 4 gives 2 bytes unless
    // the preset has 64 channels.
    const auto maskBytes = [this]() -> std::size_t {
        const auto& option = state_.fields["option"];
        const bool sixtyFour = option.size() == 4 && (option[0] & 0x04) == 0; // bit 26
        return coinChannels_ == 64 || sixtyFour ? 8 : 2;
    };
    slave_->SetHandler(230, [maskBytes](CcTalkSlave& s, const Request&) {
        auto mask = s.Model().inhibitMask;
        // The stored mask is cut, or padded with 0xFF bytes, to the current length.
        mask.resize(maskBytes(), 0xFF);
        return Reply::Ack(mask);
    });
    slave_->SetHandler(231, [maskBytes](CcTalkSlave& s, const Request& r) {
        if (r.data.size() != maskBytes()) {
            return Reply::Nak();
        }
        s.Model().inhibitMask = r.data;
        return Reply::Ack();
    });
    slave_->SetHandler(79, [this](CcTalkSlave&, const Request& r) {
        if (failing_["credit-counter"]) {
            return Reply::Nak();
        }
        if (!r.data.empty() && r.data[0] == 255) {
            // The {255} form zeroes the counter before the reply, so the host reads four zeros.
            state_.fields["credit-counter"] = {0, 0, 0, 0};
        }
        return Reply::Ack(state_.fields["credit-counter"]);
    });
    slave_->SetHandler(89, [](CcTalkSlave& s, const Request& r) {
        if (r.data.size() != 3) {
            return Reply::Nak();
        }
        // Exactly three bytes replace the model's scaling factor; any other length gets a NAK.
        std::copy(r.data.begin(), r.data.end(), s.Model().countryScalingFactor.begin());
        return Reply::Ack();
    });
}

void ValidatorSim::InstallTestBenchHandlers() {
    // Idle values: the stored words, each drifting by 0..3 with the reads.
    slave_->SetHandler(21, [this](CcTalkSlave&, const Request&) {
        if (failing_["rest"]) {
            return Reply::Nak();
        }
        std::vector<std::uint8_t> out = state_.fields["rest"];
        // The drift cycles 0, 1, 2, 3 over successive reads, while the stored words never change.
        const std::uint8_t drift = std::uint8_t(state_.idleReads++ % 4);
        for (std::size_t i = 1; i < out.size(); i += 2) {
            // Each big-endian word gains the drift, and the top bits are cut off. For example,
            // 0x00FF with drift 2 becomes 0x0101, and 0xFFFF with drift 1 becomes 0x0000.
            const unsigned word = (unsigned(out[i - 1]) << 8 | out[i]) + drift;
            out[i - 1] = std::uint8_t(word >> 8);
            out[i] = std::uint8_t(word);
        }
        return Reply::Ack(out);
    });
    slave_->SetHandler(232, [this](CcTalkSlave& s, const Request&) {
        if (failing_["self-check"]) {
            return Reply::Nak();
        }
        // A set reply replaces the two-byte fault-and-detail reply whole.
        if (state_.selfCheckReply) {
            return Reply::Ack(*state_.selfCheckReply);
        }
        return Reply::Ack({s.Model().selfCheckFault, state_.selfCheckDetail});
    });
    slave_->SetHandler(197, [this](CcTalkSlave&, const Request&) {
        if (failing_["rom-checksum"]) {
            return Reply::Nak();
        }
        return Reply::Ack({state_.romChecksum.begin(), state_.romChecksum.end()});
    });
    slave_->SetHandler(229, [this](CcTalkSlave& s, const Request&) {
        if (failing_["events"]) {
            return Reply::Nak();
        }
        return Reply::Ack(state_.eventsReply ? *state_.eventsReply : s.Model().BufferedCredit());
    });
    // Pointers to members let one lambda shape serve three headers while each header keeps its own
    // record.
    const std::pair<std::uint8_t, std::vector<std::uint8_t> ValidatorState::*> tests[] = {
        {238, &ValidatorState::outputLineTests},
        {233, &ValidatorState::latchTests},
        {240, &ValidatorState::solenoidTests}};
    for (const auto& [header, record] : tests) {
        slave_->SetHandler(header, [this, record = record](CcTalkSlave& s, const Request& r) {
            // Each test takes exactly one byte, which is both recorded and shown as the last
            // outputs.
            if (r.data.size() != 1) {
                return Reply::Nak();
            }
            (state_.*record).push_back(r.data[0]);
            s.Model().lastOutputs = r.data[0];
            return Reply::Ack();
        });
    }
}

void ValidatorSim::InsertCoin(std::uint8_t credit, std::uint8_t sorterPath) {
    std::lock_guard lock(slave_->Mutex());
    slave_->Model().AcceptCoin(credit, sorterPath);
}

void ValidatorSim::RejectCoin(std::uint8_t errorCode) {
    std::lock_guard lock(slave_->Mutex());
    slave_->Model().RejectCoin(errorCode);
}

void ValidatorSim::SetOptoStates(std::uint8_t bits) {
    std::lock_guard lock(slave_->Mutex());
    slave_->Model().optoStates = bits;
}

void ValidatorSim::SetSelfCheck(std::uint8_t faultCode, std::uint8_t detail) {
    std::lock_guard lock(slave_->Mutex());
    slave_->Model().selfCheckFault = faultCode;
    state_.selfCheckDetail = detail;
}

// Resets any planned pull or silence and puts the other unit in at once, so swap_.changes counts
// from zero.
void ValidatorSim::SwapUnit(std::uint32_t serial) {
    std::lock_guard lock(slave_->Mutex());
    swap_ = UnitSwap{};
    swap_.serial = serial;
    PlugOtherUnit();
}

// untilPull is counted down only by changing requests, in HearRequest.
void ValidatorSim::SwapUnitAtChange(std::size_t nth, std::size_t unanswered, std::uint32_t serial) {
    std::lock_guard lock(slave_->Mutex());
    swap_ = UnitSwap{};
    swap_.untilPull = nth;
    swap_.unanswered = unanswered;
    swap_.serial = serial;
}

void ValidatorSim::SilenceAtChange(std::size_t nth, std::uint8_t answersAgainAt) {
    std::lock_guard lock(slave_->Mutex());
    swap_ = UnitSwap{};
    swap_.untilPull = nth;
    swap_.backAt = answersAgainAt;
}

bool ValidatorSim::ChangesAUnit(const Request& request) {
    return ChangesUnit(request);
}

std::size_t ValidatorSim::ChangingRequests() {
    std::lock_guard lock(slave_->Mutex());
    return changingRequests_;
}

std::size_t ValidatorSim::ChangesToSwappedUnit() {
    std::lock_guard lock(slave_->Mutex());
    return swap_.changes;
}

bool ValidatorSim::Swapped() {
    std::lock_guard lock(slave_->Mutex());
    return swap_.swapped;
}

// Resizing guarantees aux bytes 6..9 exist even after a shorter aux write; the other aux bytes are
// kept.
void ValidatorSim::PlugOtherUnit() {
    std::vector<std::uint8_t>& aux = state_.fields["aux"];
    aux.resize(10, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        aux[6 + i] = static_cast<std::uint8_t>(swap_.serial >> (24 - 8 * i));
    }
    swap_.pulled = false;
    swap_.swapped = true;
}

bool ValidatorSim::HearRequest(const Request& request) {
    const bool changing = ChangesUnit(request);
    // The request that brings the count to zero is itself the first affected. For example, with
    // nth 1, the very next changing request is already judged as pulled.
    if (changing && swap_.untilPull != 0 && --swap_.untilPull == 0) {
        swap_.pulled = true;
    }
    // In a silence, every request is dropped until one with header backAt arrives. That request is
    // answered and counted, and the plan ends.
    if (swap_.pulled && swap_.backAt) {
        if (request.header != *swap_.backAt) {
            return false;
        }
        swap_.pulled = false; // the same unit, answering again
        swap_.backAt.reset();
    } else if (swap_.pulled) {
        // For example, with SwapUnitAtChange(2, 3, s), the second changing request and the next
        // two requests of any kind are dropped, and the request after them plugs the new unit and
        // is answered. With unanswered 0, the pulling request itself reaches the new unit.
        if (swap_.unanswered != 0) {
            --swap_.unanswered;
            return false;
        }
        PlugOtherUnit();
    }
    // Dropped requests return before this point, so they are never counted. Only changes after a
    // swap add to swap_.changes; a silence never sets swapped.
    if (changing) {
        ++changingRequests_;
        swap_.changes += swap_.swapped ? 1 : 0;
    }
    return true;
}

void ValidatorSim::Unplug() {
    // Takes the device's mutex, not the slave's, since the silent flag is part of the device's
    // faults.
    std::lock_guard lock(slave_->Device().Mutex());
    slave_->Device().GetFaults().silent = true;
}

void ValidatorSim::Replug() {
    std::lock_guard lock(slave_->Device().Mutex());
    slave_->Device().GetFaults().silent = false;
}

void ValidatorSim::PowerCycleIntoBootloader() {
    // COM2 is where the bootloader was attached; COM1 holds the ccTalk slave.
    device_.SwitchTo("COM2");
}

void ValidatorSim::PowerCycleIntoApplication() {
    device_.SwitchTo("COM1");
}

std::string ValidatorSim::InputLine(const std::vector<std::string>& words) {
    // Only a single word is understood; anything else returns an empty string, which means an
    // unknown command.
    if (words.size() != 1) {
        return {};
    }
    if (words[0] == "bootloader") {
        PowerCycleIntoBootloader();
        return "switched off and on into the bootloader (38400 baud)";
    }
    if (words[0] == "application") {
        PowerCycleIntoApplication();
        return "switched off and on into the application (ccTalk, 9600 baud)";
    }
    return {};
}

} // namespace devsim::validator
