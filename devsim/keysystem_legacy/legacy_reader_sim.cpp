/*
 * Runs the reader on a pseudo-terminal. The device hands received bytes to OnBytes, which steps
 * each one through the Idle, Command, Params state machine under the mutex and sends the resulting
 * acknowledgement and reply once the lock is released. When the last parameter arrives, Complete
 * has LegacyReaderMemory carry out the command and then frames the reply, letting the injected
 * fault plans silence, delay, distort or lose it. Every test accessor takes the same mutex, so
 * tests can inspect or change memory, faults, the key and the transcript while a host is talking.
 * The destructor wakes any reply delay before stopping the device.
 */
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_keys/transponder_key.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <algorithm>

namespace devsim {
namespace {

constexpr std::uint8_t kBlackListCommand = 60;
constexpr std::uint8_t kIdentityCommand = 1;

} // namespace

LegacyReaderSim::LegacyReaderSim(const PortsDirectory& ports, const std::string& comName)
    : device_(ports, comName) {
    // From here on, every received chunk reaches OnBytes.
    device_.Start(
        [this](PtyDevice&, const std::uint8_t* data, std::size_t len) { OnBytes(data, len); });
}

LegacyReaderSim::~LegacyReaderSim() {
    {
        // stopping_ is set and signalled before device_.Stop, so a reply delay in progress ends at
        // once instead of running its full time.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    device_.Stop();
}

// ---- The exchange ----

void LegacyReaderSim::OnBytes(const std::uint8_t* data, std::size_t len) {
    // A chunk at another speed is dropped whole and ends any exchange in progress, so the next
    // exchange must start with a sync byte.
    if (!device_.AtBaud(kBaud)) {
        std::lock_guard<std::mutex> lock(mutex_);
        stage_ = Stage::Idle;
        return;
    }
    for (std::size_t i = 0; i < len; ++i) {
        Answer answer;
        std::uint32_t delayMs = 0;
        Bytes late;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A held late reply is taken before this byte is stepped, so it goes out ahead of
            // anything this byte brings.
            late.swap(lateReply_);
            answer = Step(data[i]);
            delayMs = replyDelayMs_;
        }
        if (!late.empty()) {
            device_.Send(late); // an earlier command's reply, past its time-out
        }
        if (!answer.ack.empty()) {
            device_.Send(answer.ack);
        }
        if (answer.reply) {
            // The delay applies to replies only, never to acknowledgements. If the simulator is
            // stopping, the rest of the chunk is dropped.
            if (delayMs != 0 && !Delay(delayMs)) {
                return;
            }
            device_.Send(*answer.reply);
        }
    }
}

LegacyReaderSim::Answer LegacyReaderSim::Step(std::uint8_t byte) {
    const auto now = std::chrono::steady_clock::now();
    // The time since the previous byte is checked only when a gap is set. The previous byte's time
    // is updated on every byte, Idle included.
    if (stage_ != Stage::Idle && exchangeGap_ && now - lastByte_ > *exchangeGap_) {
        stage_ = Stage::Idle;
    }
    lastByte_ = now;
    switch (stage_) {
    case Stage::Idle:
        // In Idle, bytes other than 0 are ignored. Only a Silence plan made for kAnyCommand
        // matches here, because the match is exact; a plan for one command never mutes the sync.
        if (byte != 0 || TakeFault(LegacyFault::Silence, kAnyCommand, true)) {
            return {};
        }
        // The reader stays Idle after a wrong echo, so the host must resynchronise.
        if (TakeFault(LegacyFault::WrongSyncEcho, kAnyCommand, false)) {
            return {{1}, std::nullopt};
        }
        stage_ = Stage::Command;
        return {{0}, std::nullopt};
    case Stage::Command: {
        stage_ = Stage::Idle;
        if (byte == 0) {
            // No command has code 0: a host that gave up on the synchronisation echo starts
            // again, and the reader follows it, as each exchange resynchronises the reader.
            return Step(byte);
        }
        // The transcript gets the command before it is validated, so unknown or dropped commands
        // appear in it too.
        exchanges_.push_back({byte, {}});
        const LegacyCommandInfo* info = FindLegacyCommand(byte);
        if (info == nullptr || (info->extendedOnly && !memory_.extended)) {
            return {}; // a command this reader does not know
        }
        if (TakeFault(LegacyFault::WrongParameterCount, byte, false)) {
            // The parameter count is announced one too high, and the stage stays Idle, so the
            // parameters that follow are ignored.
            return {{std::uint8_t(info->params + 1)}, std::nullopt};
        }
        current_ = info;
        params_.clear();
        if (info->params == 0) {
            // A command without parameters completes at once: the ack 0 and the reply go out
            // together.
            return {{0}, Complete()};
        }
        stage_ = Stage::Params;
        return {{info->params}, std::nullopt};
    }
    case Stage::Params:
        params_.push_back(byte);
        // With three parameters, the first two bytes return nothing, and the third completes the
        // command.
        if (params_.size() < current_->params) {
            return {};
        }
        stage_ = Stage::Idle;
        // The test may have cleared the record since the command byte came.
        if (exchanges_.empty()) {
            exchanges_.push_back({current_->code, {}});
        }
        // The parameters are attached to the newest transcript entry.
        exchanges_.back().params = params_;
        return {{}, Complete()};
    }
    return {};
}

std::optional<LegacyReaderSim::Bytes> LegacyReaderSim::Complete() {
    std::optional<Bytes> data = memory_.Execute(*current_, params_);
    // The exchange counts towards a swap after it is carried out, whatever the faults do to its
    // reply.
    memory_.CountTowardsSwap(LegacyReaderMemory::KeySwap::After::Exchanges);
    const int command = current_->code;
    // The command's effects on memory have already happened. A consumed Silence plan
    // short-circuits, so no LostReply plan is used up for the same reply.
    if (!data || TakeFault(LegacyFault::Silence, command, true) ||
        TakeFault(LegacyFault::LostReply, command, false)) {
        return std::nullopt;
    }
    const bool late = TakeFault(LegacyFault::LateReply, command, false);
    const std::uint8_t length = current_->replyLength;
    // A zero reply length means a status-byte reply, sent without a length byte.
    if (length == 0) {
        if (late) {
            lateReply_ = *data;
            return std::nullopt;
        }
        return data; // the status byte
    }
    if (TakeFault(LegacyFault::ReadBackMismatch, command, false)) {
        data->back() ^= 0xFF;
    }
    // Braced initialisation, so this is a one-byte vector holding the length, not `length` zeros.
    Bytes reply{length};
    // With length 4, the reply becomes {5, d0, d1, d2, d3, 0}.
    if (TakeFault(LegacyFault::WrongLengthByte, command, false)) {
        reply[0] = std::uint8_t(length + 1);
        data->push_back(0);
    }
    reply.insert(reply.end(), data->begin(), data->end());
    if (late) {
        // It replaces any late reply still held.
        lateReply_ = std::move(reply);
        return std::nullopt;
    }
    return reply;
}

// The first matching plan in injection order decides. An exact match ignores kAnyCommand plans
// unless the command is kAnyCommand itself. A plan with times 0 is used up. Skips are consumed
// before any spoiling, and a negative times value (kAlways) is never decremented. For example,
// times 2 with skip 1 lets one match pass, spoils the next two, then none.
bool LegacyReaderSim::TakeFault(LegacyFault fault, int command, bool exactCommand) {
    for (FaultPlan& plan : faults_) {
        const bool applies = exactCommand ? plan.command == command
                                          : plan.command == kAnyCommand || plan.command == command;
        if (plan.fault != fault || !applies || plan.times == 0) {
            continue;
        }
        if (plan.skip > 0) {
            --plan.skip;
            continue;
        }
        if (plan.times > 0) {
            --plan.times;
        }
        return true;
    }
    return false;
}

bool LegacyReaderSim::Delay(std::uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for returns true when stopping_ becomes true, so Delay returns false for a stop and
    // true for a full wait.
    return !stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

// ---- State for the tests ----

void LegacyReaderSim::SetIdentity(std::uint8_t mode, std::uint8_t firmware, std::uint8_t bugfix,
                                  std::uint16_t releaseDate) {
    SetRecord(kIdentityCommand,
              {mode, firmware, bugfix, std::uint8_t(releaseDate >> 8), std::uint8_t(releaseDate)});
}

bool LegacyReaderSim::ApplyOption(std::string_view key, std::string_view value) {
    const std::string text(value);
    char* end = nullptr;
    errno = 0;
    // Base 0 reads decimal, 0x hexadecimal, and a leading 0 as octal.
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // The value is rejected if empty, if characters follow the number, or if it overflows unsigned
    // long.
    if (text.empty() || *end != '\0' || errno != 0) {
        return false;
    }
    if (key == "demo") {
        if (number > 1) {
            return false;
        }
        if (number == 1) {
            SeedDemo();
        }
        return true;
    }
    if (key == "extended") {
        if (number > 1) {
            return false;
        }
        SetExtended(number == 1);
        return true;
    }
    // The identity record: mode, firmware, bugfix, release date (high byte first).
    Bytes identity = Record(kIdentityCommand);
    // The record is padded to the five identity fields so the writes below stay in range.
    identity.resize(5, 0);
    const int index = key == "mode" ? 0 : key == "firmware" ? 1 : key == "bugfix" ? 2 : -1;
    // For a too-large mode, firmware or bugfix value, the key isn't "release", so the option is
    // rejected.
    if (index >= 0 && number <= 0xFF) {
        identity[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(number);
    } else if (key == "release" && number <= 0xFFFF) {
        identity[3] = static_cast<std::uint8_t>(number >> 8);
        identity[4] = static_cast<std::uint8_t>(number);
    } else {
        return false;
    }
    SetRecord(kIdentityCommand, identity);
    return true;
}

void LegacyReaderSim::SetExtended(bool extended) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.extended = extended;
}

LegacyReaderSim::Bytes LegacyReaderSim::Record(std::uint8_t readCommand) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.Record(readCommand);
}

void LegacyReaderSim::SetRecord(std::uint8_t readCommand, const Bytes& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.SetRecord(readCommand, bytes);
}

std::uint16_t LegacyReaderSim::Word(std::uint8_t readCommand) const {
    const Bytes r = Record(readCommand);
    // The value is read high byte first: {0x01, 0x2C} gives 300. at() throws if the record is
    // shorter than two bytes.
    return std::uint16_t(r.at(0) << 8 | r.at(1));
}

void LegacyReaderSim::SetWord(std::uint8_t readCommand, std::uint16_t value) {
    SetRecord(readCommand, {std::uint8_t(value >> 8), std::uint8_t(value)});
}

LegacyReaderSim::Bytes LegacyReaderSim::Entry(std::uint8_t readCommand, int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.Entry(readCommand, index);
}

void LegacyReaderSim::SetEntry(std::uint8_t readCommand, int index, const Bytes& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.SetEntry(readCommand, index, bytes);
}

std::uint16_t LegacyReaderSim::EntryWord(std::uint8_t readCommand, int index) const {
    const Bytes e = Entry(readCommand, index);
    return std::uint16_t(e.at(0) << 8 | e.at(1));
}

void LegacyReaderSim::SetEntryWord(std::uint8_t readCommand, int index, std::uint16_t value) {
    SetEntry(readCommand, index, {std::uint8_t(value >> 8), std::uint8_t(value)});
}

std::uint32_t LegacyReaderSim::EntryLong(std::uint8_t readCommand, int index) const {
    const Bytes e = Entry(readCommand, index);
    // The value is read high byte first from the first four bytes of the entry.
    return std::uint32_t(e.at(0)) << 24 | std::uint32_t(e.at(1)) << 16 |
           std::uint32_t(e.at(2)) << 8 | e.at(3);
}

void LegacyReaderSim::SetEntryLong(std::uint8_t readCommand, int index, std::uint32_t value) {
    SetEntry(readCommand, index,
             {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
              std::uint8_t(value)});
}

std::vector<std::uint32_t> LegacyReaderSim::BlackList() const {
    std::vector<std::uint32_t> serials;
    // The list ends at the first zero entry; entries after it are ignored.
    for (int i = 0; i < kBlackListEntries; ++i) {
        const std::uint32_t serial = EntryLong(kBlackListCommand, i);
        if (serial == 0) {
            break;
        }
        serials.push_back(serial);
    }
    return serials;
}

void LegacyReaderSim::SetBlackList(const std::vector<std::uint32_t>& serials) {
    // All entries are written: serials beyond the table size are dropped, and the remaining
    // entries are zeroed. Each entry takes the lock separately.
    for (int i = 0; i < kBlackListEntries; ++i) {
        SetEntryLong(kBlackListCommand, i, std::size_t(i) < serials.size() ? serials[i] : 0);
    }
}

LegacyReaderSim::Date LegacyReaderSim::Clock() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.Clock();
}

void LegacyReaderSim::SetClock(const Date& date) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.SetClock(date);
}

void LegacyReaderSim::SetClockWriteOffset(int seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.clockWriteOffset = seconds;
}

void LegacyReaderSim::InsertKey(const KeyBanks& banks) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.key = banks;
}

void LegacyReaderSim::RemoveKey() {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.key.reset();
}

std::optional<LegacyReaderSim::KeyBanks> LegacyReaderSim::Key() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.key;
}

void LegacyReaderSim::SwapKeyAfterWrites(int writes, const std::optional<KeyBanks>& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap kind defaults to Writes.
    memory_.keySwap = LegacyReaderMemory::KeySwap{writes, next};
}

void LegacyReaderSim::SwapKeyAfterExchanges(int exchanges, const std::optional<KeyBanks>& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.keySwap =
        LegacyReaderMemory::KeySwap{exchanges, next, LegacyReaderMemory::KeySwap::After::Exchanges};
}

void LegacyReaderSim::SwapKeyAfterReads(int reads, const std::optional<KeyBanks>& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.keySwap =
        LegacyReaderMemory::KeySwap{reads, next, LegacyReaderMemory::KeySwap::After::Reads};
}

int LegacyReaderSim::KeyReads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.keyReads;
}

std::optional<LegacyReaderMemory::KeyInitialisation>
LegacyReaderSim::LastKeyInitialisation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.lastKeyInitialisation;
}

int LegacyReaderSim::ApplyConfigurationKey() {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.ApplyConfigurationKey();
}

std::string LegacyReaderSim::InputLine(const std::vector<std::string>& words) {
    // Lines that KeyFieldLine answers take precedence over "apply".
    if (std::string answer = KeyFieldLine(
            words, [this](const TransponderKey& key) { InsertKey(key); }, [this] { RemoveKey(); });
        !answer.empty()) {
        return answer;
    }
    if (words.size() == 1 && words[0] == "apply") {
        const int done = ApplyConfigurationKey();
        return done < 0 ? "no key in the field"
                        : std::to_string(done) + " configuration records applied";
    }
    return {};
}

int LegacyReaderSim::Initialisations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_.initialisations;
}

void LegacyReaderSim::InjectFault(LegacyFault fault, int times, int command, int skip) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Plans are checked in the order they were added, so an earlier plan for the same fault wins.
    faults_.push_back({fault, times, command, skip});
}

void LegacyReaderSim::SpoilHalfWrites(int half, int times) {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.spoiledHalves[half] = times;
}

void LegacyReaderSim::SetReplyDelay(std::uint32_t ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    replyDelayMs_ = ms;
}

void LegacyReaderSim::SetExchangeGap(std::optional<std::chrono::milliseconds> gap) {
    std::lock_guard<std::mutex> lock(mutex_);
    exchangeGap_ = gap;
}

// The exchange gap, the clock-write offset and any scheduled key swap are not reset here.
void LegacyReaderSim::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
    lateReply_.clear();
    memory_.spoiledHalves.clear();
    replyDelayMs_ = 0;
}

std::vector<LegacyExchange> LegacyReaderSim::Exchanges() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exchanges_;
}

std::vector<std::uint8_t> LegacyReaderSim::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint8_t> commands;
    for (const LegacyExchange& e : exchanges_) {
        commands.push_back(e.command);
    }
    return commands;
}

void LegacyReaderSim::ClearExchanges() {
    std::lock_guard<std::mutex> lock(mutex_);
    exchanges_.clear();
}

} // namespace devsim
