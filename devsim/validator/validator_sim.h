// A simulated coin validator of the QV4 HD family on one COM port. While it runs its
// application it is a ccTalk slave at 9600 baud, address 2, that answers the standard headers
// and the maker's own ones from the state below (multi-byte values in the device's order:
// big-endian); switched off and on into its bootloader it is the framed bootloader at 38400.
// Every device model class and the T variant is one preset; tests change any value.
#pragma once

#include "bootloader/framed_bootloader.h"
#include "harness/restarting_device.h"
#include "validator/tuning_bench.h"

#include <cctalk/cctalk_slave.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devsim::validator {

// What distinguishes the models: the codes the device reports about itself.
struct ValidatorPreset {
    std::string_view name;
    std::string_view summary;
    std::string_view productCode;
    std::string_view buildCode;
    std::string_view firmwareRevision; // "MM.mm.bb"
    std::string_view softwareRevision;
    std::uint8_t sorterPathBytes; // 4, or 8 on the models with 8 paths
    // Coin channels with an inhibit bit: 64 on the professional model, else 16 unless the
    // option word's "64 coins" bit (26) is 0.
    std::uint8_t coinChannels = 16;
    // The two option words as such a device leaves the factory, in ccTalk mode: no sorter,
    // key mode unused, the usual protections on; the change-giver's own fixed bits set.
    std::uint32_t optionWord = kCcTalkOptionWord;
    std::uint32_t optionWord2 = 0xFFFFFFFF;

    // Manage fakes, C.O.S. block, fraud block, watchdog, 64 coins / 8 paths, anti-rebound and
    // reject sensor on (their bits 0), input gate on (its bit 1), sorter code 15 (none), mode
    // field 3 (ccTalk), key mode field 0; everything else off.
    static constexpr std::uint32_t kCcTalkOptionWord = 0xD07FF8FF;
    // The restricted model always rejects a 2-euro coin while a 50-cent one is parked (bit 13).
    static constexpr std::uint32_t kRestrictedOptionWord = kCcTalkOptionWord & ~(1u << 13);
    // A T variant has no ccTalk mode: it counts with its timer (mode field 1; the second word's
    // bits 1 and 2 set).
    static constexpr std::uint32_t kTimerOptionWord = kCcTalkOptionWord & ~(1u << 16);
    // The change-giver's validator keeps game conduit, low inhibit, fraud block, fast coin, the
    // 2-euro rule, watchdog, 64 coins, anti-rebound, reject sensor and input gate at 1.
    static constexpr std::uint32_t kChangeGiverOptionWord = 0xFE7FFCFF;
};

// Professional (class 1), full (2), restricted (3), change-giver (4), T variant; each firmware
// chosen on one side of the thresholds of the optional features.
std::span<const ValidatorPreset> ValidatorPresets();
const ValidatorPreset* FindValidatorPreset(std::string_view name);

// The maker's stored values, by name (the bytes as they travel).
struct ValidatorState {
    std::map<std::string, std::vector<std::uint8_t>> fields;
    std::array<std::array<std::uint8_t, 42>, 64> channels{};
    std::vector<std::uint8_t> windowData; // last upload; a whole record also sets its channel
    std::uint8_t measureFlag = 0;
    std::uint8_t normalisationMode = 0;
    bool normalising = false; // from a normalisation start to its computation
    std::map<std::uint8_t, std::vector<std::uint8_t>> normalisationBlocks; // since the start
    std::uint32_t normalisations = 0; // computations (mode 1) done
    std::uint32_t computeDelayMs = 0; // before the reply to a computation
    std::uint32_t resets = 0;

    // What a technician's test bench sees: self-check detail bits beside the fault code, the
    // ROM checksum with its status byte, the bytes of the last output, latch and solenoid
    // tests (each kept apart), and how many idle-value reads have been made (the idle values
    // drift with every read, as a real sensor's do).
    std::uint8_t selfCheckDetail = 0;
    std::array<std::uint8_t, 5> romChecksum{0, 0x12, 0x34, 0xAB, 0xCD};
    std::vector<std::uint8_t> outputLineTests;
    std::vector<std::uint8_t> latchTests;
    std::vector<std::uint8_t> solenoidTests;
    std::uint32_t idleReads = 0;
    // Replies of the self check and the buffered events replaced whole while set (odd lengths).
    std::optional<std::vector<std::uint8_t>> selfCheckReply;
    std::optional<std::vector<std::uint8_t>> eventsReply;
};

class ValidatorSim {
public:
    ValidatorSim(const PortsDirectory& ports, const std::string& comName,
                 const ValidatorPreset& preset);
    // The first preset (a professional validator): for the devsim program.
    ValidatorSim(const PortsDirectory& ports, const std::string& comName);
    ~ValidatorSim();
    ValidatorSim(const ValidatorSim&) = delete;
    ValidatorSim& operator=(const ValidatorSim&) = delete;

    // The application side; lock Slave().Mutex() around changes to its model or State().
    cctalk::CcTalkSlave& Slave() { return *slave_; }
    ValidatorState& State() { return state_; }
    FramedBootloaderSim& Bootloader() { return *bootloader_; }
    PtyDevice& Front() { return device_.Front(); }
    // Coins to measure and the teach mode; lock Slave().Mutex() around changes.
    TuningBench& Tuning() { return tuning_; }

    void ApplyPreset(const ValidatorPreset& preset);
    // The auxiliary data: programming and production dates (years as offsets from the base
    // year) and the serial number.
    void SetAuxiliaryData(std::uint8_t progDay, std::uint8_t progMonth, std::uint8_t progYear,
                          std::uint8_t prodDay, std::uint8_t prodMonth, std::uint8_t prodYear,
                          std::uint32_t serial);
    // A named field's stored bytes.
    std::vector<std::uint8_t> Field(const std::string& name);
    void SetField(const std::string& name, std::vector<std::uint8_t> bytes);
    // Requests for the named field are refused (NAK) while set.
    void FailField(const std::string& name, bool fail = true);

    // Test bench: a coin accepted (its credit code and the exit it took) or rejected with a
    // ccTalk error code, into the event buffer and the counters; the opto bits; the self check.
    void InsertCoin(std::uint8_t credit, std::uint8_t sorterPath);
    void RejectCoin(std::uint8_t errorCode);
    void SetOptoStates(std::uint8_t bits);
    void SetSelfCheck(std::uint8_t faultCode, std::uint8_t detail);

    // Another validator put in this one's place, as a technician swaps them on a bench: the
    // requests reach a unit whose serial is `serial` (its other values as this one's) from
    // now on.
    void SwapUnit(std::uint32_t serial);
    // The same as the `nth` request from now that would change the unit (1: the next one)
    // comes: this unit is pulled before it, and it and the `unanswered` - 1 requests after it,
    // of any kind, go nowhere (no echo, no reply); the other unit is plugged in for the
    // request after those.
    void SwapUnitAtChange(std::size_t nth, std::size_t unanswered, std::uint32_t serial);
    // The same unit silent for a while: the `nth` request from now that would change it (1:
    // the next one) and every request after it go nowhere (no echo, no reply) until one with
    // the header `answersAgainAt` comes, which it answers, as it does everything after it.
    void SilenceAtChange(std::size_t nth, std::uint8_t answersAgainAt);
    // Whether `request` changes what a validator stores or does.
    static bool ChangesAUnit(const cctalk::Request& request);
    // Requests that changed a unit on this line, whichever it was.
    std::size_t ChangingRequests();
    // Requests that reached the unit put in by the last swap and change what it stores or
    // does (a write, a reset, an upload, a test of its outputs).
    std::size_t ChangesToSwappedUnit();
    // Whether the unit put in by the last swap is on the line yet.
    bool Swapped();

    // Pulling the cable: nothing reaches the host (neither echo nor replies) until Replug.
    void Unplug();
    void Replug();
    // Switched off and on with the update tool waiting: the bootloader answers from now on.
    void PowerCycleIntoBootloader();
    // Back to the application.
    void PowerCycleIntoApplication();
    // A line typed for this validator on devsim's standard input: "bootloader" switches it off
    // and on into its bootloader (as a technician does when the update tool asks), "application"
    // back into its application. The answer to print; empty for an unknown command.
    std::string InputLine(const std::vector<std::string>& words);

private:
    void InstallHandlers();
    void InstallCoinHandlers(); // inhibit mask by model, credit counter, country scaling
    void InstallTestBenchHandlers();

    RestartingDevice device_;
    std::unique_ptr<cctalk::CcTalkSlave> slave_;
    std::unique_ptr<FramedBootloaderSim> bootloader_;
    ValidatorState state_;
    TuningBench tuning_;
    std::map<std::string, bool> failing_;
    // The planned swap (under the slave's mutex): requests until the pull, requests that go
    // nowhere, the serial of the unit put in; and what reached that unit.
    struct UnitSwap {
        std::size_t untilPull = 0;
        std::size_t unanswered = 0;
        std::uint32_t serial = 0;
        bool pulled = false;
        bool swapped = false;
        std::optional<std::uint8_t> backAt; // the same unit answers again at this header
        std::size_t changes = 0;
    } swap_;
    std::size_t changingRequests_ = 0;
    bool HearRequest(const cctalk::Request& request);
    void PlugOtherUnit(); // slave's mutex held
    std::uint8_t coinChannels_ = 16;
};

// Preset number N from construction to destruction (for the devsim program's table).
template <std::size_t N> class ValidatorSimPreset : public ValidatorSim {
public:
    ValidatorSimPreset(const PortsDirectory& ports, const std::string& comName)
        : ValidatorSim(ports, comName, ValidatorPresets()[N]) {
        std::lock_guard lock(Slave().Mutex());
        Tuning().handFeeds = true; // coins go in for calibrations and teaches
    }
};

} // namespace devsim::validator
