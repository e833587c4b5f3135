/*
 * Simulates a framed bootloader behind a pseudo-terminal device. The device's receive callback
 * feeds OnBytes, which buffers bytes and cuts them into whole frames by address and command
 * length. HandleFrame then checks each frame's trailing sums, lets Process update the transfer
 * state and flash image, and builds the 4-byte acknowledgement, which the configured faults may
 * damage or withhold. All state sits behind one mutex. Frames are cut and replies built while
 * holding it, but echoes and replies are sent after it is released.
 */
#include "bootloader/framed_bootloader.h"

#include "bootloader/bootloader_wire.h"

namespace devsim {

using namespace bootwire;

namespace {

// Length of a whole frame from its first bytes; 0 when more bytes are needed, -1 when the
// command is unknown.
int FrameLength(const std::vector<std::uint8_t>& rx) {
    // Byte 1 is the command, so fewer than two bytes cannot be classified yet.
    if (rx.size() < 2) {
        return 0;
    }
    switch (rx[1]) {
    case kCmdProbe:
    case kCmdExit:
        return 4;
    case kCmdStart:
        return 10;
    case kCmdEnd:
        return 6;
    case kCmdData:
        // A data frame has a six-byte header, then the payload whose length is in byte 5, then two
        // check bytes, so a length byte of 16 gives a 24-byte frame.
        return rx.size() < 6 ? 0 : 6 + rx[5] + 2;
    default:
        return -1;
    }
}

std::string HexByte(std::uint8_t b) {
    static const char d[] = "0123456789ABCDEF";
    return {d[b >> 4], d[b & 15]};
}

} // namespace

FramedBootloaderSim::FramedBootloaderSim(const PortsDirectory& ports, const std::string& comName,
                                         FramedBootloaderOptions options)
    : device_(ports, comName), options_(std::move(options)) {
    device_.Start(
        [this](PtyDevice&, const std::uint8_t* data, std::size_t len) { OnBytes(data, len); });
}

FramedBootloaderSim::~FramedBootloaderSim() {
    device_.Stop();
}

void FramedBootloaderSim::SetOptions(const FramedBootloaderOptions& options) {
    std::lock_guard<std::mutex> guard(mutex_);
    options_ = options;
}

// Error does not lock, so the caller must already hold mutex_. Every shown caller runs under the
// lock taken in OnBytes or HandleFrame.
void FramedBootloaderSim::Error(std::string text) {
    errors_.push_back(std::move(text));
}

void FramedBootloaderSim::OnBytes(const std::uint8_t* data, std::size_t len) {
    std::vector<std::vector<std::uint8_t>> frames;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        rx_.insert(rx_.end(), data, data + len);
        for (;;) {
            // Resynchronises by dropping leading bytes that are not this device's address, one at
            // a time, until a frame can start.
            if (!rx_.empty() && rx_[0] != options_.address) {
                Error("byte " + HexByte(rx_[0]) + " outside a frame");
                rx_.erase(rx_.begin());
                continue;
            }
            const int length = FrameLength(rx_);
            if (length < 0) {
                // Only the address byte is dropped, so the bad command byte is re-examined next as
                // a candidate address. With address 0x80, the stream 80 7F 80 … loses 80, then 7F,
                // and resumes at the second 80.
                Error("unknown command " + HexByte(rx_[1]));
                rx_.erase(rx_.begin());
                continue;
            }
            // The command needs more bytes, so the partial frame stays in rx_ for the next call.
            if (length == 0 || rx_.size() < static_cast<std::size_t>(length)) {
                break;
            }
            frames.emplace_back(rx_.begin(), rx_.begin() + length);
            rx_.erase(rx_.begin(), rx_.begin() + length);
        }
    }
    // Frames are handled after the lock is released because HandleFrame takes the same
    // non-recursive mutex.
    for (const auto& frame : frames) {
        HandleFrame(frame);
    }
}

void FramedBootloaderSim::HandleFrame(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> echo;
    std::vector<std::uint8_t> reply;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Frame numbers start at 1 and count every frame cut from the stream, including ones with
        // bad check bytes. silentFrames and corruptEchoOfFrame are compared against this number.
        const int number = ++framesReceived_;
        const std::uint8_t command = frame[1];
        const int occurrence = ++commandCounts_[command];

        if (options_.echoLine) {
            echo = frame;
            if (number == options_.corruptEchoOfFrame) {
                echo.back() ^= 0x01;
            }
        }
        // Which fault, if any, applies to the answer of this frame.
        const FrameFault* fault = nullptr;
        // The first matching fault in list order wins. A fault with occurrence 3 and times 2
        // covers occurrences 3 and 4; with times -1 it covers occurrence 3 onward.
        for (const auto& f : options_.faults) {
            if (f.command == command && occurrence >= f.occurrence &&
                (f.times < 0 || occurrence < f.occurrence + f.times)) {
                fault = &f;
                break;
            }
        }
        // A refused frame is still counted and checked, but Process never runs for it, so the
        // transfer state is untouched.
        const bool refused = fault != nullptr && fault->fault == ReplyFault::Refuse;
        bool accepted = false;
        const FrameSums check = SumFrame(frame.data(), frame.size() - 2);
        if (check.a != frame[frame.size() - 2] || check.b != frame.back()) {
            Error("bad check bytes in a frame of command " + HexByte(command));
        } else if (!refused) {
            accepted = Process(frame);
        }

        // Silence is decided after Process has run, so a silenced frame still changes the device
        // state even though the host hears nothing.
        const bool silent = options_.silent || number <= options_.silentFrames ||
                            (fault != nullptr && fault->fault == ReplyFault::Silence);
        if (!silent) {
            // The wrong address is one above the configured one, and 0xFF wraps to 0x00.
            const std::uint8_t address =
                fault != nullptr && fault->fault == ReplyFault::WrongAddress
                    ? static_cast<std::uint8_t>(options_.address + 1)
                    : options_.address;
            const std::uint8_t status = accepted ? kAccepted : kRefused;
            reply = {address, status};
            const FrameSums r = SumFrame(reply.data(), 2);
            reply.push_back(r.a);
            reply.push_back(r.b);
            if (fault != nullptr && fault->fault == ReplyFault::BadCheckByte) {
                reply[3] ^= 0x5A;
            }
            if (fault != nullptr && fault->fault == ReplyFault::Short) {
                reply.resize(2);
            }
        }
    }
    // The echo is sent before the reply, so the host reads its own frame back first.
    if (!echo.empty()) {
        device_.SendRaw(echo.data(), echo.size());
    }
    if (!reply.empty()) {
        device_.Send(reply);
    }
}

bool FramedBootloaderSim::Process(const std::vector<std::uint8_t>& frame) {
    switch (frame[1]) {
    case kCmdProbe:
        return true;
    case kCmdStart:
        // The start frame is read as follows: bytes 2 and 5 must be zero, bytes 3–4 hold the
        // big-endian load address, and bytes 6–7 hold the big-endian total byte count.
        if (frame[2] != 0 || frame[5] != 0) {
            Error("start frame with nonzero filler bytes");
            return false;
        }
        started_ = true;
        startAddress_ = static_cast<std::uint16_t>(frame[3] << 8 | frame[4]);
        startTotal_ = static_cast<std::uint16_t>(frame[6] << 8 | frame[7]);
        // A start wipes the flash and every running total, so a transfer can begin again from
        // scratch. endSums_ and exited_ keep their values.
        flash_.Erase();
        bytesReceived_ = 0;
        sumA_ = sumB_ = 0;
        endAccepted_ = false;
        lastData_.clear();
        return true;
    case kCmdData: {
        const std::uint8_t n = frame[5];
        if (!started_ || frame[2] != 0 || n == 0 || n > kMaxBlock) {
            Error(started_ ? "data frame with a bad header" : "data frame before start");
            return false;
        }
        // The host sends a frame again when the answer got lost or damaged on the line: the
        // device has stored it already.
        if (frame == lastData_) {
            return true;
        }
        std::uint8_t plain[kMaxBlock];
        for (std::size_t i = 0; i < n; ++i) {
            // Payload bytes are unscrambled by position with kScramble, starting again at index 0
            // for every frame.
            plain[i] = static_cast<std::uint8_t>(frame[6 + i] ^ kScramble[i]);
        }
        const auto address = static_cast<std::uint16_t>(frame[3] << 8 | frame[4]);
        flash_.Write(address, plain, n);
        bytesReceived_ += n;
        FrameSums sums{sumA_, sumB_};
        // The running sums cover the unscrambled bytes in arrival order and are carried across
        // frames in sumA_ and sumB_.
        SumImage(sums, plain, n);
        sumA_ = sums.a;
        sumB_ = sums.b;
        lastData_ = frame;
        return true;
    }
    case kCmdEnd:
        // The sums are stored before the checks, so EndSums reports what the host sent even when
        // the frame is refused.
        endSums_ = {frame[2], frame[3]};
        if (!started_) {
            Error("end frame before start");
            return false;
        }
        if (frame[2] != sumA_ || frame[3] != sumB_) {
            Error("end sums differ from the data received");
            return false;
        }
        // Only the low 16 bits of the byte count are compared, because the start frame carries a
        // 16-bit total. For example, 65,536 bytes would match a total of 0.
        if ((bytesReceived_ & 0xFFFF) != startTotal_) {
            Error("fewer or more data bytes than the start frame announced");
            return false;
        }
        endAccepted_ = true;
        return true;
    case kCmdExit:
        // Exit is always acknowledged, but exited_ mirrors endAccepted_. An exit after a new start
        // frame, with no good end frame since, therefore clears it.
        exited_ = endAccepted_;
        return true;
    default:
        return false;
    }
}

std::vector<std::uint8_t> FramedBootloaderSim::FlashedImage(std::uint32_t* start) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return flash_.Contents(start);
}

bool FramedBootloaderSim::Started() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return started_;
}

std::uint16_t FramedBootloaderSim::StartAddress() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return startAddress_;
}

std::uint16_t FramedBootloaderSim::StartTotal() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return startTotal_;
}

bool FramedBootloaderSim::EndAccepted() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return endAccepted_;
}

bool FramedBootloaderSim::Exited() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return exited_;
}

int FramedBootloaderSim::FramesOf(std::uint8_t command) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // The command is a uint8_t, so the index always falls inside the 256 counters.
    return commandCounts_[command];
}

std::vector<std::uint8_t> FramedBootloaderSim::EndSums() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return endSums_;
}

std::vector<std::string> FramedBootloaderSim::Errors() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return errors_;
}

} // namespace devsim
