/*
 * Simulates a data key behind a pseudo-terminal. Bytes from the host reach OnBytes, which finds
 * the address byte, cuts out whole frames, records them, carries out any planned key swap and
 * passes each frame to Handle. Handle deals with reads, writes and the host's acknowledges: a read
 * builds a Transfer of packets that later acknowledges step through, and a write changes the key
 * information or erases the audit memory. Every reply goes through SendFramed, which applies
 * faults, appends the two sums, records the reply and sends it. The responder holds mutex_ while
 * it handles a chunk, and test-side calls take the same lock.
 */
#include "datakey/datakey_sim.h"

#include "datakey/audit_block_builder.h"

#include <algorithm>

namespace devsim {
namespace {

// The key's address and the frame types, as the protocol describes them.
constexpr std::uint8_t kAddress = 0x80;
constexpr std::uint8_t kWrite = 0x33;  // '3'
constexpr std::uint8_t kRead = 0x32;   // '2'
constexpr std::uint8_t kYes = 0x31;    // '1'
constexpr std::uint8_t kNo = 0x30;     // '0'
constexpr std::uint8_t kLength = 0x2F; // '/'
constexpr std::uint8_t kPacket = 0x2A; // '*'
constexpr std::uint8_t kUnknownStatus = 'X';
// A frame left half-way for this long is dropped (the host gave up on it).
constexpr auto kStaleInput = std::chrono::milliseconds(100);

// Two running 8-bit sums: a adds each byte, and b adds each new a. For 80 30, a goes 80 then B0,
// and b goes 80 then 130, kept as 30, so the status frame becomes 80 30 B0 30.
void AppendSums(std::vector<std::uint8_t>& bytes) {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (std::uint8_t x : bytes) {
        a = static_cast<std::uint8_t>(a + x);
        b = static_cast<std::uint8_t>(b + a);
    }
    bytes.push_back(a);
    bytes.push_back(b);
}

// Recomputes the sums over all but the last two bytes and compares the whole frame. FrameLength
// never yields fewer than 4 bytes, so the subtraction stays in range.
bool SumsMatch(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> body(frame.begin(), frame.end() - 2);
    AppendSums(body);
    return body == frame;
}

} // namespace

// Nine bytes, each field big-endian: serial in bytes 0–3, operator in 4–5, packed date in 6–7 and
// key code in 8.
std::vector<std::uint8_t> DataKeyInfoBytes(std::uint32_t serial, std::uint16_t operatorCode,
                                           std::uint16_t packedDate, std::uint8_t keyCode) {
    return {static_cast<std::uint8_t>(serial >> 24),
            static_cast<std::uint8_t>(serial >> 16),
            static_cast<std::uint8_t>(serial >> 8),
            static_cast<std::uint8_t>(serial),
            static_cast<std::uint8_t>(operatorCode >> 8),
            static_cast<std::uint8_t>(operatorCode),
            static_cast<std::uint8_t>(packedDate >> 8),
            static_cast<std::uint8_t>(packedDate),
            keyCode};
}

DataKeySim::DataKeySim(const PortsDirectory& ports, const std::string& comName)
    : device_(ports, comName) {
    SetKeyInfo(1001, 42, static_cast<std::uint16_t>((11 << 9) | (3 << 5) | 5), 7);
    // Started by hand, the key holds two machines' audits.
    audit_ = BuildAuditMemory({SampleAudit(12, 10), SampleAudit(13, 4)});
    // Started only after the key information and audit exist, so the first frame finds them.
    device_.Start(
        [this](PtyDevice&, const std::uint8_t* data, std::size_t len) { OnBytes(data, len); });
}

DataKeySim::~DataKeySim() {
    HoldWriteAnswers(false); // a responder that holds an answer goes on, and can be stopped
    device_.Stop();
}

void DataKeySim::SetKeyInfo(std::uint32_t serial, std::uint16_t operatorCode,
                            std::uint16_t packedDate, std::uint8_t keyCode, std::size_t extra) {
    std::lock_guard<std::mutex> hold(mutex_);
    keyInfo_ = DataKeyInfoBytes(serial, operatorCode, packedDate, keyCode);
    for (std::size_t i = 0; i < extra; ++i) {
        // The extra bytes count up from E0; extra = 3 gives E0 E1 E2 and a 12-byte information
        // block.
        keyInfo_.push_back(static_cast<std::uint8_t>(0xE0 + i));
    }
}

std::vector<std::uint8_t> DataKeySim::KeyInfoBytes() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return keyInfo_;
}

void DataKeySim::SetAuditMemory(std::vector<std::uint8_t> image) {
    std::lock_guard<std::mutex> hold(mutex_);
    audit_ = std::move(image);
}

std::vector<std::uint8_t> DataKeySim::AuditMemory() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return audit_;
}

int DataKeySim::Erasures() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return erasures_;
}

int DataKeySim::SettingsWrites() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return settingsWrites_;
}

void DataKeySim::SetPacketSize(std::size_t bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    // The count goes into a single byte of the packet header, so 0 becomes 1 and 300 becomes 255.
    packetSize_ = std::clamp<std::size_t>(bytes, 1, 255);
}

void DataKeySim::SetPacketOrder(Order order) {
    std::lock_guard<std::mutex> hold(mutex_);
    order_ = order;
}

void DataKeySim::SetAnnouncedLength(std::optional<std::uint32_t> length) {
    std::lock_guard<std::mutex> hold(mutex_);
    announced_ = length;
}

void DataKeySim::InjectFault(DataKeyFault fault, int times, int skip) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Replaces any earlier plan for this fault. A negative times (kAlways) is never counted down
    // by Take.
    faults_[fault] = FaultPlan{times, skip};
}

void DataKeySim::SpareKeyInfoFromFaults(bool spare) {
    std::lock_guard<std::mutex> hold(mutex_);
    spareKeyInfo_ = spare;
}

void DataKeySim::ClearFaults() {
    std::lock_guard<std::mutex> hold(mutex_);
    faults_.clear();
    spareKeyInfo_ = false;
    // Also puts the key back. Hold, order, announced length and a planned swap are left as they
    // are.
    present_ = true;
}

void DataKeySim::SetPresent(bool present) {
    std::lock_guard<std::mutex> hold(mutex_);
    present_ = present;
}

void DataKeySim::HoldWriteAnswers(bool hold) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdAnswers_ = hold;
    // Wakes the responder parked in WaitWhileHeld. Frame waiters wake too and simply recheck their
    // conditions.
    framesChanged_.notify_all();
}

bool DataKeySim::WriteAnswerHeld() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return answerHeld_;
}

// Only the responder calls this, from inside OnBytes. wait() releases mutex_, so tests can poll
// WriteAnswerHeld and end the hold. The device callback stays blocked, so later host bytes wait on
// the line.
void DataKeySim::WaitWhileHeld(std::unique_lock<std::mutex>& hold) {
    if (!holdAnswers_) {
        return;
    }
    answerHeld_ = true;
    framesChanged_.notify_all();
    framesChanged_.wait(hold, [this] { return !holdAnswers_; });
    answerHeld_ = false;
}

DataKeyContents DataKeySim::PutIn(DataKeyContents other) {
    // The caller holds mutex_. Resetting transfer_ makes Handle ignore acknowledges to a read
    // begun on the old key.
    DataKeyContents out{std::move(keyInfo_), std::move(audit_)};
    keyInfo_ = std::move(other.info);
    audit_ = std::move(other.audit);
    transfer_.reset(); // the key put in knows nothing of the one taken out
    present_ = true;
    return out;
}

DataKeyContents DataKeySim::SwapKey(DataKeyContents other) {
    std::lock_guard<std::mutex> hold(mutex_);
    return PutIn(std::move(other));
}

DataKeyContents DataKeySim::Contents() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return {keyInfo_, audit_};
}

void DataKeySim::SwapKeyAt(const std::vector<std::uint8_t>& frame, std::size_t count,
                           DataKeyContents other, bool beforeIt) {
    std::lock_guard<std::mutex> hold(mutex_);
    swap_ = PlannedSwap{frame, count, std::move(other), beforeIt};
}

int DataKeySim::KeysSwapped() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return keysSwapped_;
}

void DataKeySim::SetByteGap(std::uint32_t ms) {
    std::lock_guard<std::mutex> hold(device_.Mutex());
    // splitEvery 1 sends bytes one at a time with the gap; 0 ms turns splitting off.
    device_.GetFaults().splitEvery = ms != 0 ? 1 : 0;
    device_.GetFaults().splitGapMs = ms;
}

std::vector<DataKeyFrame> DataKeySim::Frames() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return frames_;
}

void DataKeySim::ClearFrames() {
    std::lock_guard<std::mutex> hold(mutex_);
    frames_.clear();
}

// The caller must hold mutex_. It counts only frames recorded since the last ClearFrames.
std::size_t DataKeySim::CountHostFrames() const {
    return static_cast<std::size_t>(
        std::count_if(frames_.begin(), frames_.end(), [](const auto& f) { return f.fromHost; }));
}

// Returns false if the timeout passes before enough frames have arrived.
bool DataKeySim::WaitHostFrames(std::size_t count, std::uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> hold(mutex_);
    return framesChanged_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                   [&] { return CountHostFrames() >= count; });
}

bool DataKeySim::WaitHostFrame(const std::vector<std::uint8_t>& frame, std::size_t count,
                               std::uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> hold(mutex_);
    return framesChanged_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
        return static_cast<std::size_t>(
                   std::count_if(frames_.begin(), frames_.end(), [&](const auto& f) {
                       return f.fromHost && f.bytes == frame;
                   })) >= count;
    });
}

// An occasion spared by SpareKeyInfoFromFaults uses up neither skip nor times. Skip is spent
// before times. For InjectFault(Refuse, 2, 1), the first occasion passes, the next two are spoiled
// and later ones pass.
bool DataKeySim::Take(DataKeyFault fault) {
    if (spareKeyInfo_ && keyInfoFrame_) {
        return false;
    }
    auto it = faults_.find(fault);
    if (it == faults_.end()) {
        return false;
    }
    FaultPlan& plan = it->second;
    if (plan.skip > 0) {
        --plan.skip;
        return false;
    }
    if (plan.times == 0) {
        return false;
    }
    if (plan.times > 0) {
        --plan.times;
    }
    return true;
}

// A write is address, type, command, count, parameter, then count data bytes and two sums, so
// count 9 gives 16 bytes. A read is 5 bytes. Acknowledges and unknown types are taken as 4 bytes.
std::size_t DataKeySim::FrameLength() const {
    if (input_.size() < 2) {
        return 0;
    }
    std::size_t length = 0;
    switch (input_[1]) {
    case kWrite:
        if (input_.size() < 5) {
            return 0;
        }
        length = 5 + input_[3] + 2;
        break;
    case kRead:
        length = 5;
        break;
    default:
        length = 4;
        break;
    }
    return input_.size() >= length ? length : 0;
}

void DataKeySim::OnBytes(const std::uint8_t* data, std::size_t len) {
    std::unique_lock<std::mutex> hold(mutex_);
    handling_ = &hold;
    const auto now = std::chrono::steady_clock::now();
    // Checked before the new bytes are added, so a partial frame is dropped when more than 100 ms
    // separate its bytes.
    if (!input_.empty() && now - lastByte_ > kStaleInput) {
        input_.clear();
    }
    lastByte_ = now;
    // lastByte_ is already updated, so noise at a wrong speed still counts as activity for the
    // stale check.
    if (!device_.AtBaud(kBaud)) {
        return; // noise at another speed
    }
    input_.insert(input_.end(), data, data + len);
    for (;;) {
        // Resynchronises by discarding everything before the next 0x80.
        while (!input_.empty() && input_[0] != kAddress) {
            input_.erase(input_.begin());
        }
        const std::size_t length = FrameLength();
        if (length == 0) {
            return;
        }
        std::vector<std::uint8_t> frame(input_.begin(), input_.begin() + length);
        input_.erase(input_.begin(), input_.begin() + length);
        frames_.push_back({true, frame});
        framesChanged_.notify_all();
        // Only frames equal to the planned one count down. With count 1, the first match triggers
        // the swap.
        const bool swapNow = swap_ && swap_->frame == frame && --swap_->count == 0;
        if (!swapNow) {
            Handle(frame);
        } else {
            // With beforeIt the frame stays recorded but is never handled, so no reply goes out.
            if (!swap_->beforeIt) {
                Handle(frame);
            }
            PutIn(std::move(swap_->other));
            swap_.reset();
            ++keysSwapped_;
        }
    }
}

void DataKeySim::Handle(const std::vector<std::uint8_t>& frame) {
    const std::uint8_t type = frame[1];
    // Set before any Take call so that sparing applies. It is true for read command 2, and for
    // acknowledges while a key-information transfer runs.
    keyInfoFrame_ = type == kRead                 ? frame[2] == 2
                    : type == kYes || type == kNo ? transfer_ && transfer_->keyInfo
                                                  : false;
    // An absent or silenced key sends nothing and leaves any transfer in place.
    if (!present_ || Take(DataKeyFault::Silence)) {
        return;
    }
    if (type == kYes || type == kNo) {
        // An acknowledge with bad sums, or with no transfer under way, gets no answer.
        if (!SumsMatch(frame) || !transfer_) {
            return;
        }
        if (type == kNo) {
            // A '0' after packets have started asks for the current packet again. A '0' to the
            // length reply abandons the read.
            if (transfer_->started) {
                SendPacket(); // the same packet again
            } else {
                transfer_.reset();
            }
            return;
        }
        // The first '1' answers the length reply and sends packet 0. Later ones advance next, and
        // the acknowledge of the last packet ends the transfer with no reply.
        if (!transfer_->started) {
            transfer_->started = true;
        } else if (Take(DataKeyFault::RepeatedPacket)) {
            // the acknowledged packet goes out once more
        } else if (++transfer_->next >= transfer_->packets.size()) {
            transfer_.reset();
            return;
        }
        SendPacket();
        return;
    }
    // Any read, write or unknown frame cancels a transfer under way.
    transfer_.reset();
    // Bad sums are refused before any fault occasion is used up.
    if (!SumsMatch(frame)) {
        SendStatus(kNo);
        return;
    }
    if (Take(DataKeyFault::Refuse)) {
        SendStatus(kNo);
        return;
    }
    if (Take(DataKeyFault::OtherStatus)) {
        SendStatus(kUnknownStatus);
        return;
    }
    if (type == kWrite) {
        HandleWrite(frame);
    } else if (type == kRead) {
        HandleRead(frame[2]);
    } else {
        SendStatus(kNo);
    }
}

void DataKeySim::HandleWrite(const std::vector<std::uint8_t>& frame) {
    const std::uint8_t command = frame[2];
    const std::uint8_t count = frame[3];
    const std::uint8_t parameter = frame[4];
    // Overwrites only the first nine bytes of keyInfo_, so extra bytes are kept.
    if (command == 2 && parameter == 1 && count == 9) {
        std::copy(frame.begin() + 5, frame.begin() + 14, keyInfo_.begin());
        ++settingsWrites_;
        AnswerDone();
    } else if (command == 3 && parameter == 0 && count == 0) {
        audit_.clear();
        ++erasures_;
        AnswerDone();
    } else {
        SendStatus(kNo);
    }
}

void DataKeySim::AnswerDone() {
    // The write has already been applied here. handling_ is the responder's lock from OnBytes.
    // With AnswerLost the change stays in place but no '1' goes out.
    WaitWhileHeld(*handling_);
    if (!Take(DataKeyFault::AnswerLost)) {
        SendStatus(kYes);
    }
}

void DataKeySim::HandleRead(std::uint8_t command) {
    if (command != 1 && command != 2) {
        SendStatus(kNo);
        return;
    }
    Transfer t;
    t.keyInfo = command == 2;
    // Takes a copy, so later SetAuditMemory calls do not change a transfer under way.
    t.data = command == 1 ? audit_ : keyInfo_;
    // An announced length above the data size does not pad the data: the packets cover only the
    // real bytes. A smaller one cuts the data short.
    t.announced = announced_.value_or(static_cast<std::uint32_t>(t.data.size()));
    if (t.data.size() > t.announced) {
        t.data.resize(t.announced);
    }
    // With 500 bytes and packet size 247, the packets are (0,247), (247,247) and (494,6).
    for (std::size_t at = 0; at < t.data.size(); at += packetSize_) {
        const std::size_t n = std::min(packetSize_, t.data.size() - at);
        t.packets.emplace_back(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(n));
    }
    if (t.packets.empty()) {
        t.packets.emplace_back(0, 0); // even nothing travels in one packet
    }
    if (order_ == Order::Reverse) {
        std::reverse(t.packets.begin(), t.packets.end());
    } else if (order_ == Order::Interleaved) {
        // Every other packet first, then the ones between.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> mixed;
        // With five packets, the order is 0, 2, 4, 1, 3.
        for (std::size_t start : {0, 1}) {
            for (std::size_t i = start; i < t.packets.size(); i += 2) {
                mixed.push_back(t.packets[i]);
            }
        }
        t.packets = std::move(mixed);
    }
    // The length is 24-bit big-endian; bits above 16 are dropped.
    std::vector<std::uint8_t> reply{kAddress, kLength, static_cast<std::uint8_t>(t.announced >> 16),
                                    static_cast<std::uint8_t>(t.announced >> 8),
                                    static_cast<std::uint8_t>(t.announced)};
    transfer_ = std::move(t);
    SendFramed(std::move(reply), false);
}

void DataKeySim::SendPacket() {
    const auto [offset, count] = transfer_->packets[transfer_->next];
    // Only the header's offset is altered; the data still comes from the real offset.
    const std::uint32_t at = Take(DataKeyFault::OffsetPastLength) ? transfer_->announced : offset;
    std::vector<std::uint8_t> packet{kAddress,
                                     kPacket,
                                     static_cast<std::uint8_t>(at >> 16),
                                     static_cast<std::uint8_t>(at >> 8),
                                     static_cast<std::uint8_t>(at),
                                     static_cast<std::uint8_t>(count)};
    packet.insert(packet.end(), transfer_->data.begin() + offset,
                  transfer_->data.begin() + offset + count);
    SendFramed(std::move(packet), true);
}

void DataKeySim::SendStatus(std::uint8_t status) {
    SendFramed({kAddress, status}, false);
}

void DataKeySim::SendFramed(std::vector<std::uint8_t> bytes, bool isPacket) {
    // Each send calls Take for every fault that can apply, so skips count every reply, status
    // frames included, in this order.
    if (Take(DataKeyFault::WrongAddress)) {
        bytes[0] = 0x81;
    }
    AppendSums(bytes);
    // If BadCheckBytes fires, the short circuit leaves BadPacket unconsumed. The second sum is
    // raised by one.
    if (Take(DataKeyFault::BadCheckBytes) || (isPacket && Take(DataKeyFault::BadPacket))) {
        bytes.back() = static_cast<std::uint8_t>(bytes.back() + 1);
    }
    if (isPacket && Take(DataKeyFault::TruncatedPacket)) {
        // Removes exactly the two sum bytes.
        bytes.resize(bytes.size() - 2);
    }
    // Recorded after the faults, so Frames shows what actually went on the line.
    frames_.push_back({false, bytes});
    framesChanged_.notify_all();
    device_.Send(bytes);
}

} // namespace devsim
