/*
 * Runs a simulated ModBus slave on a pseudo-terminal: the constructor builds a libmodbus RTU
 * context and register mapping, fills it with factory values and starts a worker thread whose Run
 * loop waits on the device's master descriptor and a wake pipe. Each received frame goes to
 * Handle, which records it, decides refusals and planned faults, lets libmodbus build the reply
 * into a socket pair so the bytes can be taken back and altered, then acts on command coils
 * through NoteNewCommands, Complete and Execute before sending. The worker changes the mapping and
 * all test state only while holding mutex_, and every public accessor takes the same lock, so
 * tests can reconfigure the simulator while it answers. The destructor clears running_, wakes both
 * the held-reply wait and the poll, joins the thread, then frees the libmodbus objects and
 * descriptors.
 */
#include "keysystem_modbus/modbus_reader_sim.h"
#include "keysystem_keys/transponder_key.h"

#include "harness/device_thread.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {
namespace {

using namespace modbus_reader;

// errno is read when the exception is built, so this must be called straight after the failing
// call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Linear search of kCommandCoils; nullopt for a coil that starts no command. pending_ only ever
// holds coils taken from that table, so the dereference in CountPolls always finds one.
std::optional<Command> CommandOf(std::uint16_t coil) {
    for (const CommandCoil& c : kCommandCoils) {
        if (c.coil == coil) {
            return c.command;
        }
    }
    return std::nullopt;
}

// Relies on the four read function codes (coils, discrete inputs, holding registers, input
// registers) being numbered consecutively, 1 to 4.
bool IsReadFunction(std::uint8_t function) {
    return function >= MODBUS_FC_READ_COILS && function <= MODBUS_FC_READ_INPUT_REGISTERS;
}

// ModBus sends 16-bit fields high byte first: bytes 0x12 0x34 give 0x1234.
std::uint16_t BigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// A 16-bit number, decimal or 0x hexadecimal.
std::optional<std::uint16_t> ParseWord(std::string_view value) {
    // Copied because strtoul needs a NUL-terminated string and a string_view need not end in one.
    const std::string text(value);
    char* end = nullptr;
    errno = 0;
    // Base 0 also takes a leading 0 as octal, so "010" gives 8; "-1" wraps to a huge value and is
    // then rejected by the range test.
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // The empty test is needed because strtoul on "" returns 0 with end already at the terminator,
    // which would otherwise pass.
    if (text.empty() || *end != '\0' || errno != 0 || number > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(number);
}

// "FIRST" or "FIRST-LAST", FIRST not above LAST.
std::optional<std::pair<std::uint16_t, std::uint16_t>> ParseRange(std::string_view value) {
    // "0x10-0x20" gives (16, 32); "7" has no dash, so substr takes the whole text and the range is
    // (7, 7); "-5" fails because the empty part before the dash is no number.
    const std::size_t dash = value.find('-');
    const std::optional<std::uint16_t> first = ParseWord(value.substr(0, dash));
    const std::optional<std::uint16_t> last =
        dash == std::string_view::npos ? first : ParseWord(value.substr(dash + 1));
    if (!first || !last || *first > *last) {
        return std::nullopt;
    }
    return std::pair{*first, *last};
}

// Only the exact lowercase words are accepted.
std::optional<ModbusAccess> AccessNamed(std::string_view name) {
    if (name == "read") {
        return ModbusAccess::Read;
    }
    if (name == "write") {
        return ModbusAccess::Write;
    }
    return std::nullopt;
}

} // namespace

ModbusReaderSim::ModbusReaderSim(const PortsDirectory& ports, const std::string& comName)
    : device_(ports, comName) {
    try {
        // The context is never connected here; modbus_set_socket below gives it the device's
        // master descriptor, so libmodbus reads and writes the terminal through that.
        ctx_ = modbus_new_rtu(device_.SlavePath().c_str(), 115200, 'N', 8, 1);
        // Coils start at 0, there are no discrete inputs, and the two register blocks start at
        // their own first addresses; requests outside these blocks get libmodbus's own
        // illegal-address exception.
        mapping_ = modbus_mapping_new_start_address(0, kCoilCount, 0, 0, kHoldingFirst,
                                                    kHoldingCount, kInputFirst, kInputCount);
        // Both results are checked after both calls; whichever was made is freed by Release in the
        // catch below.
        if (ctx_ == nullptr || mapping_ == nullptr) {
            throw std::runtime_error("cannot create the ModBus slave");
        }
        modbus_set_slave(ctx_, kSlave);
        // A frame whose bytes pause for more than 100 ms is treated as broken.
        modbus_set_byte_timeout(ctx_, 0, 100000);
        modbus_set_socket(ctx_, device_.MasterFd());
        // Each factory entry covers first..last; addresses below kCoilCount are coils, all others
        // go to a register slot.
        for (const FactoryValue& f : kFactoryValues) {
            for (std::uint32_t a = f.first; a <= f.last; ++a) {
                if (a < kCoilCount) {
                    mapping_->tab_bits[a] = f.value != 0;
                } else {
                    *Slot(static_cast<std::uint16_t>(a)) = f.value;
                }
            }
        }
        // The reply channel: libmodbus sends its replies into end 0 and TakeWritten reads them
        // back from end 1, whose reads are made non-blocking on the next line.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replyPair_) != 0) {
            ThrowErrno("cannot create the reply channel");
        }
        ::fcntl(replyPair_[1], F_SETFL, ::fcntl(replyPair_[1], F_GETFL) | O_NONBLOCK);
        // Non-blocking, so the destructor's single wake byte can never block it.
        if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            ThrowErrno("cannot create the wake pipe");
        }
    } catch (...) {
        // A throwing constructor gets no destructor call, so whatever was made so far is freed
        // here before rethrowing.
        Release();
        throw;
    }
    // Set before the thread starts so that Run's loop is entered.
    running_ = true;
    watch_.Enrol(device_.Folder());
    thread_ = std::thread([this] {
        RunAsDeviceThread();
        Run();
    });
}

// The thread is joinable whenever the constructor returned, so this branch always runs for a built
// object.
ModbusReaderSim::~ModbusReaderSim() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // Cleared under the mutex so a Handle waiting in heldReleased_ sees it when woken and
            // stops waiting.
            running_ = false;
        }
        heldReleased_.notify_all();
        // The byte makes the wake pipe readable, so Run returns even when no frame ever arrives.
        const char wake = 1;
        (void)!::write(wakePipe_[1], &wake, 1);
        thread_.join();
        watch_.Leave();
    }
    Release();
}

// Every handle is reset after it is freed, so a second call frees nothing twice.
void ModbusReaderSim::Release() {
    if (ctx_ != nullptr) {
        modbus_free(ctx_); // does not close the pseudo-terminal: the device owns it
        ctx_ = nullptr;
    }
    if (mapping_ != nullptr) {
        modbus_mapping_free(mapping_);
        mapping_ = nullptr;
    }
    for (int* fd : {&replyPair_[0], &replyPair_[1], &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void ModbusReaderSim::Run() {
    // One buffer of the largest RTU frame, reused for every request.
    std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (running_) {
        pollfd fds[2] = {{device_.MasterFd(), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // An interrupted wait is simply retried; any other failure ends the worker thread.
        if (watch_.Wait(fds, 2) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any event on the wake pipe ends the loop, even while a frame is waiting.
        if (fds[1].revents != 0) {
            return;
        }
        // Data waiting takes priority over a hang-up reported at the same time.
        if ((fds[0].revents & POLLIN) != 0) {
            // libmodbus reads exactly one frame; 0 means another slave's, -1 a broken frame.
            const int length = modbus_receive(ctx_, query);
            if (length > 0) {
                Handle(query, length);
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            ::poll(fds + 1, 1, 5);
        }
    }
}

// Runs on the worker thread for each frame libmodbus accepted. The locked block does all
// bookkeeping and builds the reply; sending happens outside the lock, so a held reply does not
// stop test calls.
void ModbusReaderSim::Handle(const std::uint8_t* query, int length) {
    ModbusRequest request;
    request.received = std::chrono::steady_clock::now();
    request.frame.assign(query, query + length);
    request.slave = query[0];
    request.function = query[1];
    // A frame shorter than six bytes leaves address and word at 0.
    if (length >= 6) {
        request.address = BigEndian16(query + 2);
        request.word = BigEndian16(query + 4);
    }
    std::vector<std::uint8_t> reply;
    std::optional<FaultPlan> fault;
    std::vector<std::uint8_t> late;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Any reply kept late by the previous request is taken out now, so it goes out before this
        // request's own reply.
        late.swap(lateReply_);
        requests_.push_back(request);
        const bool refused = Refuses(request);
        // A refused broadcast is recorded in requests_ but neither carried out nor answered.
        if (refused && request.slave == MODBUS_BROADCAST_ADDRESS) {
            return; // not carried out, and a broadcast is never answered
        }
        // Only addressed requests consume a planned fault; broadcasts never take one.
        if (request.slave != MODBUS_BROADCAST_ADDRESS) {
            fault = TakeFault(request.function);
        }
        // A lost request stays in requests_ but counts no poll, builds no reply and notes no
        // command; a pending late reply is put back to wait for the next request.
        if (fault && fault->fault == ModbusFault::LostRequest) {
            late.swap(lateReply_); // a reply kept late waits for a request that arrives
            return;
        }
        if (!refused) {
            // Counted before the reply is built, so a poll that completes a command already reads
            // its coil as clear.
            CountPolls(request);
        }
        // For an accepted request, modbus_reply also carries out any write on the mapping.
        reply = Reply(query, length, fault, refused);
        // Looked at before this request's own command is noted: the hold falls on a later one.
        if (holdPoint_ && request.address == holdPoint_->address &&
            commandCounts_[holdPoint_->coil] >= holdPoint_->count) {
            holdPoint_.reset();
            replyHeld_ = true;
        }
        // Runs after the reply, so it sees coils that this request's own write has just set.
        NoteNewCommands();
        // After the request and the command it started: the swap falls between two requests.
        CountTowardsSwap(KeySwap::After::Requests);
    }
    // Sent outside the lock, before waiting for any hold and before this request's reply.
    if (!late.empty()) {
        device_.Send(late); // the earlier request's reply, past its time-out
    }
    {
        std::unique_lock<std::mutex> hold(mutex_);
        // Returns at once unless a hold is active; ReleaseHeldReply or the destructor ends the
        // wait.
        heldReleased_.wait(hold, [this] { return !replyHeld_ || !running_; });
    }
    // libmodbus writes nothing for a broadcast, so TakeWritten returned an empty reply.
    if (reply.size() < 4) {
        return; // a broadcast, or nothing to say
    }
    if (fault) {
        switch (fault->fault) {
        case ModbusFault::DropReply:
            return;
        case ModbusFault::BadCrc:
            // XOR with 0xFF always changes the byte, so the CRC can never still match.
            reply.back() ^= 0xFF;
            break;
        case ModbusFault::WrongFunction:
            // Replies with function 4 become 3; every other function, writes included, becomes 4.
            reply[1] = reply[1] == MODBUS_FC_READ_INPUT_REGISTERS ? MODBUS_FC_READ_HOLDING_REGISTERS
                                                                  : MODBUS_FC_READ_INPUT_REGISTERS;
            Reseal(reply);
            break;
        case ModbusFault::WrongSlave:
            // Slave 5 answers as slave 6.
            reply[0] = static_cast<std::uint8_t>(reply[0] + 1);
            Reseal(reply);
            break;
        case ModbusFault::ShortByteCount:
            // TakeFault hands out this fault only for read functions. A read of two holding
            // registers gives 9 bytes with count 4; the count becomes 3 and the last data byte is
            // removed, leaving 8 bytes before Reseal writes a matching CRC.
            reply[2] = static_cast<std::uint8_t>(reply[2] - 1);
            reply.erase(reply.end() - 3);
            Reseal(reply);
            break;
        case ModbusFault::LongByteCount:
            reply[2] = static_cast<std::uint8_t>(reply[2] + 1);
            // The extra zero goes in just before the two CRC bytes.
            reply.insert(reply.end() - 2, 0x00);
            Reseal(reply);
            break;
        case ModbusFault::ExceptionReply:
            break; // libmodbus built it
        case ModbusFault::LostRequest:
            return; // dropped before it was carried out
        case ModbusFault::LateReply: {
            std::lock_guard<std::mutex> hold(mutex_);
            // Stored under the lock because the next Handle call takes it from there.
            lateReply_ = std::move(reply);
            return;
        }
        }
    }
    device_.Send(reply);
}

// Must run with mutex_ held, since modbus_reply reads and writes the mapping. The socket is
// switched back to the terminal afterwards so that the next modbus_receive reads the line again.
std::vector<std::uint8_t> ModbusReaderSim::Reply(const std::uint8_t* query, int length,
                                                 std::optional<FaultPlan>& fault, bool refused) {
    // libmodbus writes its reply into the channel, from which it is taken to apply faults.
    modbus_set_socket(ctx_, replyPair_[0]);
    // A planned exception fault wins over a refusal and uses the plan's exception code.
    if (fault && fault->fault == ModbusFault::ExceptionReply) {
        modbus_reply_exception(ctx_, query, fault->exceptionCode);
    } else if (refused) {
        modbus_reply_exception(ctx_, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    } else {
        modbus_reply(ctx_, query, length, mapping_);
    }
    modbus_set_socket(ctx_, device_.MasterFd());
    return TakeWritten();
}

// Passes the length without the old two CRC bytes and expects a frame of the original length back;
// any other outcome throws.
void ModbusReaderSim::Reseal(std::vector<std::uint8_t>& reply) {
    // A raw request is a frame without its CRC; libmodbus appends the CRC as it sends it.
    modbus_set_socket(ctx_, replyPair_[0]);
    const int sent =
        modbus_send_raw_request(ctx_, reply.data(), static_cast<int>(reply.size() - 2));
    modbus_set_socket(ctx_, device_.MasterFd());
    std::vector<std::uint8_t> framed = TakeWritten();
    if (sent < 0 || framed.size() != reply.size()) {
        throw std::runtime_error("libmodbus cannot frame the changed reply");
    }
    reply = std::move(framed);
}

// The send has finished before this is called, so all bytes are already queued; recv is repeated
// until it returns 0 or fails with nothing left.
std::vector<std::uint8_t> ModbusReaderSim::TakeWritten() {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[MODBUS_RTU_MAX_ADU_LENGTH];
    ssize_t n;
    while ((n = ::recv(replyPair_[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// Uses the first plan that applies. A count fault is passed over for a non-read request and stays
// for a later read. A plan still skipping consumes the request without a fault and stops the
// search, so later plans wait. InjectFault(BadCrc, 2, 1) lets one request pass, spoils the next
// two, then removes the plan.
std::optional<ModbusReaderSim::FaultPlan> ModbusReaderSim::TakeFault(std::uint8_t function) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const bool countFault =
            it->fault == ModbusFault::ShortByteCount || it->fault == ModbusFault::LongByteCount;
        if (countFault && !IsReadFunction(function)) {
            continue;
        }
        if (it->skip > 0) {
            --it->skip;
            return std::nullopt;
        }
        FaultPlan plan = *it;
        // A plan whose times was 0 or less still fires once before it is removed.
        if (--it->times <= 0) {
            faults_.erase(it);
        }
        return plan;
    }
    return std::nullopt;
}

bool ModbusReaderSim::Refuses(const ModbusRequest& request) const {
    ModbusAccess access = ModbusAccess::Read;
    // For multiple writes and reads the word is the quantity; single writes carry their value
    // there, so their count is forced to 1.
    std::uint32_t count = request.word;
    switch (request.function) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
        break;
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        access = ModbusAccess::Write;
        count = 1;
        break;
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        access = ModbusAccess::Write;
        break;
    default:
        return false;
    }
    // Frames too short for an address and quantity, and zero quantities, are never refused.
    if (request.frame.size() < 6 || count == 0) {
        return false;
    }
    const std::uint32_t first = request.address;
    // Kept in 32 bits so that first + count − 1 cannot wrap past 0xFFFF. A refusal of
    // 0x8100-0x8105 and a read of 4 registers from 0x8104 (last 0x8107) overlap, so that read is
    // refused.
    const std::uint32_t last = first + count - 1;
    return std::any_of(refusals_.begin(), refusals_.end(), [&](const Refusal& r) {
        return r.access == access && r.first <= last && first <= r.last;
    });
}

// Only coil reads count as polls, and only under AfterPolls; with Never, or Immediately, nothing
// is counted. With completionPolls_ at 3, the third read covering the coil completes the command.
void ModbusReaderSim::CountPolls(const ModbusRequest& request) {
    if (request.function != MODBUS_FC_READ_COILS) {
        return;
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        const std::uint16_t coil = it->first;
        const bool polled = coil >= request.address && coil - request.address < request.word;
        if (polled && completion_ == CommandCompletion::AfterPolls &&
            ++it->second.polls >= completionPolls_) {
            // The iterator moves on before Complete erases this entry from pending_, which would
            // invalidate it.
            ++it;
            Complete(coil, *CommandOf(coil));
            continue;
        }
        ++it;
    }
}

// A coil that is already pending is not added again, so setting it once more before it clears
// starts no second command. Switching to Immediately later does not complete commands that are
// already pending.
void ModbusReaderSim::NoteNewCommands() {
    for (const CommandCoil& c : kCommandCoils) {
        if (mapping_->tab_bits[c.coil] == 0 || pending_.count(c.coil) != 0) {
            continue;
        }
        pending_[c.coil] = PendingCommand{};
        if (completion_ == CommandCompletion::Immediately) {
            Complete(c.coil, c.command);
        }
    }
}

// commandCounts_ rises before Execute; HoldReplyAfterCommand's check in Handle compares against
// it.
void ModbusReaderSim::Complete(std::uint16_t coil, Command command) {
    pending_.erase(coil);
    mapping_->tab_bits[coil] = 0;
    ++commandCounts_[coil];
    const std::uint16_t result = Execute(command);
    // The command is carried out either way; forcing only replaces the result register.
    // ForceCommandResult(kResultFailed, ReadBlackList, 2, 1) lets two black-list reads keep their
    // own result, fails the third, then stops forcing because times has reached 0.
    bool forced = forcedResult_ && (!forcedOnly_ || *forcedOnly_ == command) &&
                  (!forcedTimes_ || *forcedTimes_ > 0);
    if (forced && forcedSkip_ > 0) {
        --forcedSkip_;
        forced = false;
    }
    if (forced && forcedTimes_) {
        --*forcedTimes_;
    }
    *Slot(kCommandResult) = forced ? *forcedResult_ : result;
}

std::uint16_t ModbusReaderSim::Execute(Command command) {
    std::uint16_t* data = Slot(kCommandData);
    // The low word comes first: data[0] = 0x0001 and data[1] = 0x0002 give serial 0x00020001.
    const std::uint32_t serial = std::uint32_t{data[1]} << 16 | data[0];
    const std::uint16_t bank = *Slot(kBankNumber);
    switch (command) {
    case Command::AddBlackList:
        if (blackList_.size() >= blackListCapacity_) {
            return kResultFailed;
        }
        // No duplicate check: a serial that is already on the list is added again.
        blackList_.push_back(serial);
        return kResultDone;
    case Command::DeleteBlackList: {
        // Only the first matching entry is removed.
        const auto it = std::find(blackList_.begin(), blackList_.end(), serial);
        if (it == blackList_.end()) {
            return kResultFailed;
        }
        blackList_.erase(it);
        return kResultDone;
    }
    case Command::ReadBlackList: {
        // Only the low byte selects the entry, so index 256 reads the same entry as 0.
        const std::size_t index = *Slot(kBlackListEntry) & 0xFF;
        // The end of the list reads as 0xFFFFFFFF.
        const std::uint32_t found = index < blackList_.size() ? blackList_[index] : 0xFFFFFFFF;
        data[0] = static_cast<std::uint16_t>(found & 0xFFFF);
        data[1] = static_cast<std::uint16_t>(found >> 16);
        return kResultDone;
    }
    case Command::StoreSettings:
        return kResultDone;
    case Command::SetClock:
        // Each register holds two clock fields, low byte first: data[0] = 0x1E05 gives second 5
        // and minute 30.
        clock_ = {
            static_cast<std::uint8_t>(data[0] & 0xFF), static_cast<std::uint8_t>(data[0] >> 8),
            static_cast<std::uint8_t>(data[1] & 0xFF), static_cast<std::uint8_t>(data[1] >> 8),
            static_cast<std::uint8_t>(data[2] & 0xFF), static_cast<std::uint8_t>(data[2] >> 8)};
        return kResultDone;
    case Command::ReadBank:
        if (!key_ || bank > 7) {
            return kResultFailed; // no key in the field
        }
        // Each register takes two bank bytes, the first one high: bytes 0xAB, 0xCD give 0xABCD.
        for (int k = 0; k < kCommandDataCount; ++k) {
            data[k] = BigEndian16((*key_)[bank].data() + 2 * k);
        }
        // Only successful bank reads are counted.
        ++keyReads_;
        // Counted after the data was copied, so the read that triggers a swap still returns the
        // old key.
        CountTowardsSwap(KeySwap::After::Reads);
        return kResultDone;
    case Command::WriteBank:
        if (!key_ || bank > 7) {
            return kResultFailed;
        }
        for (int k = 0; k < kCommandDataCount; ++k) {
            (*key_)[bank][2 * k] = static_cast<std::uint8_t>(data[k] >> 8);
            (*key_)[bank][2 * k + 1] = static_cast<std::uint8_t>(data[k] & 0xFF);
        }
        CountTowardsSwap(KeySwap::After::Writes);
        return kResultDone;
    default:
        break;
    }
    // Any other command must be the reset command of a counter group; a command matching none
    // fails.
    for (const CounterGroup& group : kCounterGroups) {
        if (group.reset == command) {
            ResetCounters(group);
            return kResultDone;
        }
    }
    return kResultFailed;
}

void ModbusReaderSim::ResetCounters(const CounterGroup& group) {
    for (std::uint32_t a = group.first; a <= group.last; ++a) {
        *Slot(static_cast<std::uint16_t>(a)) = 0;
    }
    // The reset date as the clock stands: second, minute, hour, day, month, year − 2000 in
    // pairs, the first of each pair in the low byte.
    for (int i = 0; i < 3; ++i) {
        *Slot(static_cast<std::uint16_t>(group.resetDate + i)) =
            static_cast<std::uint16_t>(clock_[2 * i + 1] << 8 | clock_[2 * i]);
    }
}

// Takes no lock: callers hold mutex_, or the worker thread has not started yet. The offset test is
// written as a subtraction so that addresses near 0xFFFF cannot overflow; nullptr for any address
// outside both blocks.
std::uint16_t* ModbusReaderSim::Slot(std::uint16_t address) const {
    if (address >= kHoldingFirst && address - kHoldingFirst < kHoldingCount) {
        return &mapping_->tab_registers[address - kHoldingFirst];
    }
    if (address >= kInputFirst && address - kInputFirst < kInputCount) {
        return &mapping_->tab_input_registers[address - kInputFirst];
    }
    return nullptr;
}

std::uint16_t ModbusReaderSim::Register(std::uint16_t address) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const std::uint16_t* slot = Slot(address);
    return slot != nullptr ? *slot : 0;
}

void ModbusReaderSim::SetRegister(std::uint16_t address, std::uint16_t value) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (std::uint16_t* slot = Slot(address)) {
        *slot = value;
    }
}

// refuseread and refusewrite take a range and are handled before the value is parsed as a single
// word.
bool ModbusReaderSim::ApplyOption(std::string_view key, std::string_view value) {
    // Where the reader keeps what the options set, as its register description gives it.
    struct Option {
        std::string_view key;
        std::uint16_t address;
    };
    constexpr Option kOptions[] = {{"mode", 0x8101},
                                   {"currency", 0x8110},
                                   {"firmware", kFirmware},
                                   {"release", 0xC001},
                                   {"bugfix", 0xC002}};
    if (key == "refuseread" || key == "refusewrite") {
        const auto range = ParseRange(value);
        if (range) {
            RefuseAccess(key == "refuseread" ? ModbusAccess::Read : ModbusAccess::Write,
                         range->first, range->second);
        }
        return range.has_value();
    }
    const std::optional<std::uint16_t> word = ParseWord(value);
    if (!word) {
        return false;
    }
    const unsigned number = *word;
    // This call replaces every forcing setting: store=1 also ends forcing set earlier for other
    // commands, and store=0 leaves only StoreSettings forced to fail.
    if (key == "store") {
        // 0: the reader does not confirm storing its settings (its result says failed).
        if (number > 1) {
            return false;
        }
        ForceCommandResult(number == 1 ? std::nullopt : std::optional<std::uint16_t>(kResultFailed),
                           Command::StoreSettings);
        return true;
    }
    if (key == "demo") {
        if (number > 1) {
            return false;
        }
        // demo=0 is accepted and changes nothing.
        if (number == 1) {
            SeedDemo();
        }
        return true;
    }
    for (const Option& option : kOptions) {
        if (option.key == key) {
            SetRegister(option.address, static_cast<std::uint16_t>(number));
            return true;
        }
    }
    return false;
}

// Each register is locked on its own, so the worker can answer a request between two writes;
// addresses wrap past 0xFFFF through the cast.
void ModbusReaderSim::SetRegisters(std::uint16_t first, const std::vector<std::uint16_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        SetRegister(static_cast<std::uint16_t>(first + i), values[i]);
    }
}

bool ModbusReaderSim::Coil(std::uint16_t address) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return address < kCoilCount && mapping_->tab_bits[address] != 0;
}

void ModbusReaderSim::SetCoil(std::uint16_t address, bool on) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (address < kCoilCount) {
        mapping_->tab_bits[address] = on ? 1 : 0;
    }
}

// Commands already pending follow the new setting, because CountPolls reads completion_ on every
// poll.
void ModbusReaderSim::SetCommandCompletion(CommandCompletion how, int polls) {
    std::lock_guard<std::mutex> hold(mutex_);
    completion_ = how;
    completionPolls_ = polls;
}

// All four settings are replaced together; a result of nullopt switches forcing off whatever the
// other arguments say.
void ModbusReaderSim::ForceCommandResult(std::optional<std::uint16_t> result,
                                         std::optional<modbus_reader::Command> only, int skip,
                                         std::optional<int> times) {
    std::lock_guard<std::mutex> hold(mutex_);
    forcedResult_ = result;
    forcedOnly_ = only;
    forcedSkip_ = skip;
    forcedTimes_ = times;
}

// find rather than operator[], so that asking does not add an entry.
int ModbusReaderSim::CommandCount(std::uint16_t coil) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto it = commandCounts_.find(coil);
    return it != commandCounts_.end() ? it->second : 0;
}

void ModbusReaderSim::PlaceKey(const std::array<Bank, 8>& banks) {
    std::lock_guard<std::mutex> hold(mutex_);
    key_ = banks;
}

void ModbusReaderSim::RemoveKey() {
    std::lock_guard<std::mutex> hold(mutex_);
    key_.reset();
}

void ModbusReaderSim::CountTowardsSwap(KeySwap::After event) {
    // A swap with a count of 0 or less fires at the first event of its kind; a next of none
    // removes the key.
    if (keySwap_ && keySwap_->after == event && --keySwap_->count <= 0) {
        key_ = keySwap_->next;
        keySwap_.reset();
    }
}

void ModbusReaderSim::SwapKeyAfterWrites(int writes,
                                         const std::optional<std::array<Bank, 8>>& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each SwapKey call replaces any swap still waiting; KeySwap's After defaults to Writes here.
    keySwap_ = KeySwap{writes, next};
}

void ModbusReaderSim::SwapKeyAfterReads(int reads, const std::optional<std::array<Bank, 8>>& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    keySwap_ = KeySwap{reads, next, KeySwap::After::Reads};
}

void ModbusReaderSim::SwapKeyAfterRequests(int requests,
                                           const std::optional<std::array<Bank, 8>>& next) {
    std::lock_guard<std::mutex> lock(mutex_);
    keySwap_ = KeySwap{requests, next, KeySwap::After::Requests};
}

int ModbusReaderSim::KeyReads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keyReads_;
}

std::optional<std::array<ModbusReaderSim::Bank, 8>> ModbusReaderSim::Key() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return key_;
}

void ModbusReaderSim::HoldReplyAfterCommand(std::uint16_t coil, int times, std::uint16_t address) {
    std::lock_guard<std::mutex> hold(mutex_);
    // operator[] starts an unknown coil at 0. Handle checks before noting the new command: with
    // the count at 4 and times 1, the hold starts at 5, so the write that raises it to 5 goes out
    // unheld and the next request naming address is held.
    holdPoint_ = HoldPoint{coil, commandCounts_[coil] + times, address};
}

bool ModbusReaderSim::ReplyHeld() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return replyHeld_;
}

void ModbusReaderSim::ReleaseHeldReply() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Notified after the lock is dropped, so the woken Handle can take it at once.
        replyHeld_ = false;
    }
    heldReleased_.notify_all();
}

std::vector<std::uint32_t> ModbusReaderSim::BlackList() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return blackList_;
}

void ModbusReaderSim::SetBlackList(const std::vector<std::uint32_t>& serials) {
    std::lock_guard<std::mutex> hold(mutex_);
    // The capacity is not checked here: a longer list is kept whole, and every add then fails.
    blackList_ = serials;
}

void ModbusReaderSim::SetBlackListCapacity(std::size_t capacity) {
    std::lock_guard<std::mutex> hold(mutex_);
    blackListCapacity_ = capacity;
}

std::array<std::uint8_t, 6> ModbusReaderSim::Clock() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return clock_;
}

void ModbusReaderSim::SetClock(const std::array<std::uint8_t, 6>& clock) {
    std::lock_guard<std::mutex> hold(mutex_);
    clock_ = clock;
}

void ModbusReaderSim::InjectFault(ModbusFault fault, int times, int skip,
                                  std::uint8_t exceptionCode) {
    std::lock_guard<std::mutex> hold(mutex_);
    faults_.push_back({fault, times, skip, exceptionCode});
}

void ModbusReaderSim::ClearFaults() {
    std::lock_guard<std::mutex> hold(mutex_);
    faults_.clear();
    // Also drops a late reply already kept, so it is never sent.
    lateReply_.clear();
}

void ModbusReaderSim::RefuseAccess(ModbusAccess access, std::uint16_t first, std::uint16_t last) {
    std::lock_guard<std::mutex> hold(mutex_);
    refusals_.push_back({access, first, last});
}

void ModbusReaderSim::ClearRefusals() {
    std::lock_guard<std::mutex> hold(mutex_);
    refusals_.clear();
}

std::vector<ModbusRequest> ModbusReaderSim::Requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

void ModbusReaderSim::ClearRequests() {
    std::lock_guard<std::mutex> hold(mutex_);
    requests_.clear();
}

std::string ModbusReaderSim::InputLine(const std::vector<std::string>& words) {
    if (!words.empty() && words[0] == "refuse") {
        if (words.size() == 2 && words[1] == "none") {
            ClearRefusals();
            return "refuses nothing";
        }
        // Any word count other than three gives no access, so the usage text is returned.
        const std::optional<ModbusAccess> access =
            words.size() == 3 ? AccessNamed(words[1]) : std::nullopt;
        const auto range = access ? ParseRange(words[2]) : std::nullopt;
        if (!range) {
            return "refuse read|write FIRST[-LAST], or refuse none";
        }
        RefuseAccess(*access, range->first, range->second);
        // "refuse read 0x10-0x20" answers "refuses reads of 0x10-0x20".
        return "refuses " + words[1] + "s of " + words[2];
    }
    // Every other line goes to KeyFieldLine, with callbacks that place or remove a key under the
    // lock.
    return KeyFieldLine(
        words, [this](const TransponderKey& key) { PlaceKey(key); }, [this] { RemoveKey(); });
}

} // namespace devsim
