// The simulator side of a pseudo-terminal pair. The responder thread waits on the master side
// and on a wake pipe, so Stop() never waits for a byte that may not come.
#include "harness/pty_device.h"

#include "harness/device_thread.h"

#include "platform/termios_speed.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace devsim {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// "COM" followed by a port number: the only names a link may have.
bool IsComName(const std::string& name) {
    // "COM3" and "COM12" pass; "COM", "COM03" and "COMX" fail. Nine characters at most allows up
    // to six digits, with no leading zero.
    if (name.size() < 4 || name.size() > 9 || name.compare(0, 3, "COM") != 0 || name[3] == '0') {
        return false;
    }
    return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string LinkTarget(const std::string& link) {
    std::array<char, 512> buffer{};
    // readlink does not add a terminator and returns the length. On failure the result is empty,
    // which never matches a slave path.
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), std::size_t(n)) : std::string();
}

} // namespace

PtyDevice::PtyDevice(const PortsDirectory& ports, const std::string& comName)
    : comName_(comName), folder_(ports.Path()) {
    if (!IsComName(comName)) {
        throw std::invalid_argument("not a COM port name: " + comName);
    }
    // A constructor that throws runs no destructor, so the catch below closes whatever descriptors
    // were opened so far.
    try {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            ThrowErrno("cannot open a pseudo-terminal");
        }
        std::array<char, 128> name{};
        if (::ptsname_r(master_, name.data(), name.size()) != 0) {
            ThrowErrno("cannot name the pseudo-terminal");
        }
        slavePath_ = name.data();
        slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) {
            ThrowErrno("cannot open " + slavePath_);
        }
        termios t{};
        if (::tcgetattr(slave_, &t) != 0) {
            ThrowErrno("cannot read the line settings");
        }
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
        if (::tcsetattr(slave_, TCSANOW, &t) != 0) {
            ThrowErrno("cannot set the line to raw mode");
        }
        // Non-blocking master: reads never hang the responder, and WriteAll waits for room with
        // poll instead.
        if (::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
            ThrowErrno("cannot make the master side non-blocking");
        }
        linkPath_ = ports.Path() + "/" + comName;
        struct stat st {};
        // A link left behind by a simulator that died may be replaced; a live port may not.
        if (::lstat(linkPath_.c_str(), &st) == 0) {
            struct stat target {};
            // stat follows the link: a non-link entry, or a link whose target still opens, is a
            // live port and gets EEXIST. Only a dangling link is unlinked.
            if (!S_ISLNK(st.st_mode) || ::stat(linkPath_.c_str(), &target) == 0) {
                errno = EEXIST;
                ThrowErrno(linkPath_);
            }
            ::unlink(linkPath_.c_str());
        }
        if (::symlink(slavePath_.c_str(), linkPath_.c_str()) != 0) {
            ThrowErrno("cannot link " + linkPath_);
        }
    } catch (...) {
        CloseAll();
        throw;
    }
}

PtyDevice::~PtyDevice() {
    Stop();
    // Removes the link only when it still points at this device's slave, so a newer device that
    // took the same name keeps its link.
    if (!linkPath_.empty() && LinkTarget(linkPath_) == slavePath_) {
        ::unlink(linkPath_.c_str());
    }
    CloseAll();
}

void PtyDevice::CloseAll() {
    // Setting each descriptor to -1 makes a second call harmless.
    for (int* fd : {&master_, &slave_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

void PtyDevice::Start(Handler handler) {
    // Stopping first means a second Start joins the earlier thread before replacing the handler.
    Stop();
    handler_ = std::move(handler);
    running_ = true;
    // Enrolled before the thread starts; Stop leaves after the join.
    watch_.Enrol(folder_);
    thread_ = std::thread([this] {
        RunAsDeviceThread();
        Run();
    });
}

void PtyDevice::Stop() {
    if (!thread_.joinable()) {
        return;
    }
    running_ = false;
    wake_.Wake();
    thread_.join();
    watch_.Leave();
    // Take the wake-up back so later pauses and sends from other threads work normally.
    wake_.Clear();
}

void PtyDevice::Shut() {
    // Set before Stop, so a Send on another thread finds it at its next byte. The wake-up below
    // comes after Stop because Stop clears the pipe.
    shut_ = true;
    Stop();
    wake_.Wake(); // left standing: every pause and wait for room gives way at once
}

void PtyDevice::Run() {
    std::array<std::uint8_t, 4096> buffer{};
    while (running_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_.ReadFd(), POLLIN, 0}};
        const int r = watch_.Wait(fds, 2);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A wake-up takes precedence over host bytes that are ready at the same time.
        if (fds[1].revents != 0 || !running_) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            if (n > 0) {
                // Recorded before the handler runs, so the transcript shows the request ahead of
                // any reply the handler sends.
                Record(true, buffer.data(), std::size_t(n));
                if (handler_) {
                    handler_(*this, buffer.data(), std::size_t(n));
                }
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            Pause(5); // no host side at the moment; do not spin
        }
    }
}

bool PtyDevice::Pause(std::uint32_t ms) {
    pollfd p{wake_.ReadFd(), POLLIN, 0};
    // True only when the full time passed: a standing wake-up or a poll error gives false.
    return ::poll(&p, 1, int(ms)) == 0;
}

bool PtyDevice::WriteAll(const std::uint8_t* data, std::size_t len) {
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(master_, data + done, len - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // The host does not read: wait for room, but give way to Stop().
        pollfd fds[2] = {{master_, POLLOUT, 0}, {wake_.ReadFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return false;
        }
        // After Shut the wake-up stays readable, so every later write ends here at once.
        if (fds[1].revents != 0) {
            return false;
        }
    }
    return true;
}

void PtyDevice::Send(const std::uint8_t* data, std::size_t len) {
    Faults f;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Neither counted nor consumed: repliesSent and the one-shot faults stay as they are.
        if (faults_.silent || shut_) {
            return; // one-shot faults wait for a reply that is really sent
        }
        // Counted before the copy, so the first reply is 1. With spoilLastEvery 3, replies 3, 6, 9
        // and so on are spoiled.
        ++faults_.repliesSent;
        // A snapshot, so the delays and writes below run without the lock. One-shot faults are
        // cleared here even if the send is cut short later.
        f = faults_;
        faults_.dropBytes = 0;
        faults_.corruptIndex = -1;
        faults_.noiseBefore.clear();
    }
    if (f.delayMs != 0 && !Pause(f.delayMs)) {
        return;
    }
    std::vector<std::uint8_t> reply(data, data + len);
    // An index past the end changes nothing, yet the one-shot is already used up.
    if (f.corruptIndex >= 0 && std::size_t(f.corruptIndex) < reply.size()) {
        reply[std::size_t(f.corruptIndex)] ^= 0xFF;
    }
    if (f.spoilLastEvery != 0 && f.repliesSent % f.spoilLastEvery == 0 && !reply.empty()) {
        reply.back() ^= 0xFF;
    }
    if (f.dropBytes > 0) {
        reply.resize(reply.size() - std::min(reply.size(), std::size_t(f.dropBytes)));
    }
    // Both cuts apply one after the other: a 10-byte reply with dropBytes 2 and shortenBy 3 goes
    // out as 5 bytes. min keeps the size from wrapping below zero.
    if (f.shortenBy > 0) {
        reply.resize(reply.size() - std::min(reply.size(), f.shortenBy));
    }
    // Noise goes out before the reply, whole and never paced.
    if (!f.noiseBefore.empty()) {
        Record(false, f.noiseBefore.data(), f.noiseBefore.size());
        if (!WriteAll(f.noiseBefore.data(), f.noiseBefore.size())) {
            return;
        }
    }
    // A 7-byte reply with splitEvery 3 goes out as 3, 3 and 1 bytes, with a gap before the second
    // and third pieces. Without splitting it is one piece; the max keeps the step non-zero.
    const std::size_t piece =
        f.splitEvery != 0 ? f.splitEvery : std::max<std::size_t>(1, reply.size());
    for (std::size_t offset = 0; offset < reply.size(); offset += piece) {
        if (offset != 0 && f.splitGapMs != 0 && !Pause(f.splitGapMs)) {
            return;
        }
        const std::size_t n = std::min(piece, reply.size() - offset);
        // Recorded before it is written, so a piece cut short still appears in the transcript.
        Record(false, reply.data() + offset, n);
        if (!(f.atLineSpeed ? WritePaced(reply.data() + offset, n)
                            : WriteAll(reply.data() + offset, n))) {
            return;
        }
    }
}

bool PtyDevice::WritePaced(const std::uint8_t* data, std::size_t len) {
    // Start, eight data bits, parity where the host set one, stop: the time one character
    // takes on the wire at the host's speed.
    const std::uint32_t baud = std::max<std::uint32_t>(LineBaud(), 50);
    const std::uint32_t bits = LineParity() != 0 ? 11 : 10;
    // At 9600 baud and 10 bits this is 1,041,666 ns per character.
    const auto character = std::chrono::nanoseconds(1000000000ull * bits / baud);
    // Each due time is added to the previous one, not to the time of waking, so oversleeping does
    // not build up across bytes.
    auto due = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < len; ++i) {
        due += character;
        if (shut_) {
            return false;
        }
        // Sleeps in short steps so Stop() is never kept waiting.
        for (auto now = std::chrono::steady_clock::now(); now < due;
             now = std::chrono::steady_clock::now()) {
            // A running_ that is false while the thread is still joinable means a Stop is under
            // way.
            if (shut_ || (!running_ && thread_.joinable())) {
                return false;
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                due - now, std::chrono::milliseconds(5)));
        }
        if (!WriteAll(data + i, 1)) {
            return false;
        }
    }
    return true;
}

void PtyDevice::SendRaw(const std::uint8_t* data, std::size_t len) {
    if (!shut_) {
        (void)WriteAll(data, len);
    }
}

bool PtyDevice::HostBytesWaiting() const {
    pollfd p{master_, POLLIN, 0};
    // A zero timeout: only checks, never waits.
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

std::uint32_t PtyDevice::LineBaud() const {
    termios t{};
    // Read on the slave side, whose settings the host's calls change. A failed read gives 0.
    if (::tcgetattr(slave_, &t) != 0) {
        return 0;
    }
    return platform::SpeedToBaud(::cfgetospeed(&t));
}

int PtyDevice::LineParity() const {
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) {
        return 0;
    }
    // The odd flag is checked first and gives 1 whether or not parity is enabled.
    if ((t.c_cflag & PARODD) != 0) {
        return 1;
    }
    return (t.c_cflag & PARENB) != 0 ? 2 : 0;
}

void PtyDevice::Record(bool fromHost, const std::uint8_t* data, std::size_t len) {
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_.push_back(
        {std::chrono::steady_clock::now(), fromHost, std::vector<std::uint8_t>(data, data + len)});
    // Only host bytes count towards WaitHostBytes and wake its waiters.
    if (fromHost) {
        hostByteCount_ += len;
        hostBytesArrived_.notify_all();
    }
}

std::vector<TranscriptEntry> PtyDevice::Transcript() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
}

void PtyDevice::ClearTranscript() {
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_.clear();
    // Reset together with the transcript, so WaitHostBytes counts from this clear.
    hostByteCount_ = 0;
}

std::vector<std::uint8_t> PtyDevice::HostBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint8_t> bytes;
    for (const auto& entry : transcript_) {
        if (entry.fromHost) {
            bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());
        }
    }
    return bytes;
}

bool PtyDevice::WaitHostBytes(std::size_t count, std::uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also catches bytes that arrived before the wait began, and it guards against
    // spurious wake-ups.
    return hostBytesArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [&] { return hostByteCount_ >= count; });
}

} // namespace devsim
