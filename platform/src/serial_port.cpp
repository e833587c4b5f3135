// The serial port on POSIX termios. The descriptor stays non-blocking: every wait is a poll()
// against a steady-clock deadline, so the Windows time-out rules can be kept exactly.
#include "platform/serial_port.h"
#include "platform/termios_speed.h"
#include "platform/wire_watch.h"

#include "line_activity.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Milliseconds until `deadline`, rounded up so a poll never wakes before it.
int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    const auto ms = std::chrono::ceil<milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000));
}

// The point `ms` milliseconds after `from`. Multiplier x bytes can reach past what the clock
// counts (about 292 years in nanoseconds); beyond 30 years a time-out is as good as none, so it
// is cut there rather than wrapped into the past.
Clock::time_point DeadlineAfter(Clock::time_point from, std::uint64_t ms) {
    constexpr std::uint64_t kLongestMs = 30ull * 365 * 24 * 3600 * 1000;
    return from + milliseconds(static_cast<std::int64_t>(std::min(ms, kLongestMs)));
}

// Waits for `events` on fd until the deadline (none: forever). Returns the poll revents,
// 0 on time-out, -1 on error (errno set).
int WaitForEvents(int fd, short events, bool hasDeadline, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, hasDeadline ? MillisecondsUntil(deadline) : -1);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return r;
        }
        return p.revents;
    }
}

// Asks the driver not to hold received bytes back (USB adapters otherwise wait up to 16 ms).
// Drivers without the setting refuse it; that is fine.
void RequestLowLatency(int fd) {
    serial_struct ss{};
    if (::ioctl(fd, TIOCGSERIAL, &ss) == 0 && (ss.flags & ASYNC_LOW_LATENCY) == 0) {
        ss.flags |= ASYNC_LOW_LATENCY;
        (void)::ioctl(fd, TIOCSSERIAL, &ss);
    }
}

// A pseudo-terminal has no line to put a parity bit on: the kernel takes the settings but
// clears the parity flag, and the C library then reports EINVAL. Everything else was applied,
// so for such a device the call succeeded, as a modem-line call on it does.
bool ParityRefusedByPseudoTerminal(int fd, const termios& wanted) {
    termios actual{};
    if (errno != EINVAL || (wanted.c_cflag & PARENB) == 0 || ::tcgetattr(fd, &actual) != 0) {
        return false;
    }
    const tcflag_t mask = ~tcflag_t(PARENB);
    return (actual.c_cflag & PARENB) == 0 && (actual.c_cflag & mask) == (wanted.c_cflag & mask) &&
           ::cfgetospeed(&actual) == ::cfgetospeed(&wanted);
}

// Tells the test's watch, when there is one, that `call` goes to the line now.
void NoteWireCall(const char* call) {
    if (PantegraWireCallWatch != nullptr) {
        PantegraWireCallWatch(call);
    }
}

// Bits on the line per character: start, 8 data, optional parity, stop.
std::uint32_t BitsPerCharacter(Parity parity) {
    return parity == Parity::None ? 10u : 11u;
}

} // namespace

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Fail(int err) {
    lastError_ = std::strerror(err);
    return false;
}

bool SerialPort::Fail(const char* text) {
    lastError_ = text;
    return false;
}

bool SerialPort::Open(const std::string& name) {
    NoteWireCall("Open");
    Close();
    lastError_.clear();
    timeouts_ = SerialTimeouts{};
    rts_.reset();
    if (!OpenDevice(name, 9600, Parity::None)) {
        return false;
    }
    name_ = name;
    return true;
}

bool SerialPort::OpenDevice(const std::string& name, std::uint32_t baud, Parity parity) {
    const std::string path = ResolveDevicePath(name);
    if (path.empty()) {
        return Fail("no such serial port");
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Fail(errno);
    }
    // The lock is what keeps a second user out when we run as root (root ignores TIOCEXCL).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? Fail("the port is in use") : Fail(err);
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return Fail("not a serial port");
    }
    (void)::ioctl(fd, TIOCEXCL);
    struct stat st {};
    device_ = ::fstat(fd, &st) == 0 ? std::uint64_t(st.st_rdev) : 0;
    fd_ = fd;
    lateReplyUntil_ = {};
    RequestLowLatency(fd_);
    if (!ApplyLine(baud, parity)) {
        const std::string error = lastError_;
        CloseDevice();
        lastError_ = error;
        return false;
    }
    return true;
}

void SerialPort::Close() {
    // Closing a serial port waits for what is still to be sent; with no descriptor nothing
    // goes to the line (a port never opened, or already closed, is destroyed anywhere).
    if (fd_ >= 0) {
        NoteWireCall("Close");
    }
    CloseDevice();
    name_.clear();
    lost_ = false;
}

void SerialPort::CloseDevice() {
    if (fd_ < 0) {
        return;
    }
    // The exclusive flag belongs to the terminal, not to our descriptor: clear it so that a
    // terminal someone else keeps open (a simulator's pseudo-terminal) can be opened again.
    (void)::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    lateReplyUntil_ = {};
}

bool SerialPort::Lost(const std::string& text) {
    CloseDevice();
    lost_ = true;
    lastError_ = text;
    return false;
}

bool SerialPort::Gone(int err) {
    // What a read, write or control call gives once the device behind the descriptor has been
    // removed (an adapter pulled out, a hung-up terminal).
    if (err == EIO || err == ENXIO || err == ENODEV) {
        return Lost(std::strerror(err));
    }
    return Fail(err);
}

bool SerialPort::Ready() {
    if (fd_ >= 0) {
        return true;
    }
    if (!lost_) {
        return Fail(EBADF);
    }
    // The COM name stands for a lasting device: when it is back, it is this port again, with
    // the settings the port had.
    if (!OpenDevice(name_, baud_, parity_)) {
        return false;
    }
    lost_ = false;
    return !rts_ || SetRts(*rts_);
}

bool SerialPort::ApplyLine(std::uint32_t baud, Parity parity) {
    speed_t speed = 0;
    if (!BaudToSpeed(baud, speed)) {
        return Fail(EINVAL);
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        return Fail(errno);
    }
    ::cfmakeraw(&t);
    t.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    switch (parity) {
    case Parity::None:
        break;
    case Parity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Even:
        t.c_cflag |= PARENB;
        break;
    case Parity::Mark:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case Parity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return Fail(EINVAL);
    }
    // Received bytes are passed on as they are: no parity checking, marking or stripping.
    t.c_iflag &= ~tcflag_t(INPCK | IGNPAR | PARMRK | ISTRIP | IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) {
        return Fail(errno);
    }
    if (::tcsetattr(fd_, TCSANOW, &t) != 0 && !ParityRefusedByPseudoTerminal(fd_, t)) {
        return Fail(errno);
    }
    baud_ = baud;
    parity_ = parity;
    return true;
}

bool SerialPort::Configure(std::uint32_t baud, Parity parity) {
    NoteWireCall("Configure");
    if (!Ready()) {
        return false;
    }
    return ApplyLine(baud, parity);
}

bool SerialPort::SetTimeouts(const SerialTimeouts& t) {
    if (!IsOpen()) {
        return Fail(EBADF);
    }
    timeouts_ = t;
    return true;
}

std::uint32_t SerialPort::EffectiveIntervalMicros() const {
    if (timeouts_.readInterval == 0) {
        return 0;
    }
    const std::uint64_t requested = std::uint64_t(timeouts_.readInterval) * 1000;
    const std::uint64_t bits = 2ull * BitsPerCharacter(parity_) * 1000000ull;
    const std::uint64_t twoCharacters = (bits + baud_ - 1) / baud_ + 1000;
    const std::uint64_t floor =
        std::max<std::uint64_t>(twoCharacters, kMinimumIntervalMs * 1000ull);
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max(requested, floor), 0xFFFFFFFFu));
}

bool SerialPort::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
    NoteWireCall("Read");
    if (!Ready()) {
        return false;
    }
    const Clock::time_point start = Clock::now();
    const std::uint64_t totalMs =
        std::uint64_t(timeouts_.readTotalMultiplier) * count + timeouts_.readTotalConstant;
    const Clock::time_point totalDeadline = DeadlineAfter(start, totalMs);
    const microseconds interval(EffectiveIntervalMicros());
    std::uint32_t n = 0;
    Clock::time_point lastByte = start;
    while (n < count) {
        const ssize_t r = ::read(fd_, buffer + n, count - n);
        if (r > 0) {
            n += static_cast<std::uint32_t>(r);
            lastByte = Clock::now();
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) {
            return Gone(errno);
        }
        // Nothing waiting: sleep until a byte comes or the nearer of the two time-outs ends.
        bool hasDeadline = totalMs != 0;
        Clock::time_point deadline = totalDeadline;
        if (interval.count() != 0 && n > 0) {
            const Clock::time_point gapEnd = lastByte + interval;
            deadline = hasDeadline ? std::min(deadline, gapEnd) : gapEnd;
            hasDeadline = true;
        }
        if (hasDeadline && Clock::now() >= deadline) {
            break;
        }
        const int events = WaitForEvents(fd_, POLLIN, hasDeadline, deadline);
        if (events < 0) {
            return Fail(errno);
        }
        if ((events & (POLLERR | POLLNVAL)) != 0 || (events & (POLLIN | POLLHUP)) == POLLHUP) {
            return Lost("the line was hung up");
        }
    }
    if (n > 0) {
        NoteActivity(lastByte);
    }
    got = n;
    return true;
}

bool SerialPort::DrainUntilSilent(std::uint32_t silenceMs, std::uint32_t limitMs,
                                  std::uint32_t& discarded) {
    NoteWireCall("DrainUntilSilent");
    if (!Ready()) {
        return false;
    }
    const Clock::time_point start = Clock::now();
    const Clock::time_point limit = DeadlineAfter(start, limitMs);
    Clock::time_point quietUntil = DeadlineAfter(start, silenceMs);
    std::uint8_t scratch[256];
    std::uint32_t n = 0;
    for (;;) {
        const ssize_t r = ::read(fd_, scratch, sizeof scratch);
        if (r > 0) {
            n += static_cast<std::uint32_t>(r);
            NoteActivity(Clock::now());
            quietUntil = DeadlineAfter(Clock::now(), silenceMs);
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) {
            discarded = n;
            return Gone(errno);
        }
        const Clock::time_point deadline = std::min(quietUntil, limit);
        if (Clock::now() >= deadline) {
            break;
        }
        const int events = WaitForEvents(fd_, POLLIN, true, deadline);
        if (events < 0) {
            discarded = n;
            return Fail(errno);
        }
        if ((events & (POLLERR | POLLNVAL)) != 0 || (events & (POLLIN | POLLHUP)) == POLLHUP) {
            discarded = n;
            return Lost("the line was hung up");
        }
    }
    discarded = n;
    return true;
}

void SerialPort::ExpectLateReply(std::uint32_t ms) {
    lateReplyUntil_ = std::max(lateReplyUntil_, DeadlineAfter(Clock::now(), ms));
}

bool SerialPort::DrainLateReply() {
    NoteWireCall("DrainLateReply");
    if (!Ready()) {
        return false;
    }
    if (lateReplyUntil_ == Clock::time_point{}) {
        return true;
    }
    const Clock::time_point until = lateReplyUntil_;
    lateReplyUntil_ = {};
    const auto left = MillisecondsUntil(until);
    std::uint32_t discarded = 0;
    // A silence as long as the whole wait: it ends at the deadline whether bytes came or not.
    if (left > 0 && !DrainUntilSilent(static_cast<std::uint32_t>(left),
                                      static_cast<std::uint32_t>(left), discarded)) {
        return false;
    }
    if (discarded == 0) {
        return true;
    }
    // A late frame may still be arriving: let its tail go too.
    constexpr std::uint32_t kLongestTailMs = 5000;
    const std::uint32_t quietMs =
        std::max<std::uint32_t>((EffectiveIntervalMicros() + 999) / 1000, kMinimumIntervalMs);
    return DrainUntilSilent(quietMs, kLongestTailMs, discarded);
}

bool SerialPort::DropQueued() {
    NoteWireCall("DropQueued");
    std::uint32_t discarded = 0;
    return DrainUntilSilent(0, 0, discarded);
}

bool SerialPort::Write(const std::uint8_t* data, std::uint32_t count, std::uint32_t& written) {
    NoteWireCall("Write");
    if (!Ready()) {
        return false;
    }
    const std::uint64_t totalMs =
        std::uint64_t(timeouts_.writeTotalMultiplier) * count + timeouts_.writeTotalConstant;
    const Clock::time_point deadline = DeadlineAfter(Clock::now(), totalMs);
    std::uint32_t n = 0;
    while (n < count) {
        const ssize_t r = ::write(fd_, data + n, count - n);
        if (r > 0) {
            n += static_cast<std::uint32_t>(r);
            NoteActivity(Clock::now());
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) {
            written = n;
            return Gone(errno);
        }
        const int events = WaitForEvents(fd_, POLLOUT, totalMs != 0, deadline);
        if (events < 0) {
            written = n;
            return Fail(errno);
        }
        if (events == 0) {
            lastError_ = "write time-out";
            break;
        }
        if ((events & (POLLERR | POLLNVAL | POLLHUP)) != 0 && (events & POLLOUT) == 0) {
            written = n;
            return Lost("the line was hung up");
        }
    }
    written = n;
    return true;
}

bool SerialPort::PurgeInput() {
    NoteWireCall("PurgeInput");
    if (!Ready()) {
        return false;
    }
    if (InputQueued() > 0) {
        NoteActivity(Clock::now()); // those bytes came at the latest now
    }
    return ::tcflush(fd_, TCIFLUSH) == 0 || Gone(errno);
}

bool SerialPort::PurgeOutput() {
    NoteWireCall("PurgeOutput");
    if (!Ready()) {
        return false;
    }
    return ::tcflush(fd_, TCOFLUSH) == 0 || Gone(errno);
}

bool SerialPort::WaitTransmitted(std::uint32_t timeoutMs) {
    NoteWireCall("WaitTransmitted");
    if (!Ready()) {
        return false;
    }
    // tcdrain() has no time-out and hangs with the line; watching the output queue instead
    // keeps the wait bounded.
    const Clock::time_point deadline = Clock::now() + milliseconds(timeoutMs);
    const microseconds characterTime(BitsPerCharacter(parity_) * 1000000u / baud_ + 1);
    for (;;) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
            return Gone(errno);
        }
        if (queued <= 0) {
            break;
        }
        if (Clock::now() >= deadline) {
            return Fail("transmission did not end in time");
        }
        const auto left = deadline - Clock::now();
        const auto step = std::min<Clock::duration>(characterTime * queued, left);
        std::this_thread::sleep_for(std::max<Clock::duration>(step, microseconds(100)));
    }
    // A UART that reports its transmitter state: wait for the last character to leave the
    // shift register. Other drivers (USB adapters, pseudo-terminals) refuse the request.
    unsigned int status = 0;
    while (::ioctl(fd_, TIOCSERGETLSR, &status) == 0 && (status & TIOCSER_TEMT) == 0) {
        if (Clock::now() >= deadline) {
            return Fail("transmission did not end in time");
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(characterTime, microseconds(100)));
    }
    NoteActivity(Clock::now());
    return true;
}

bool SerialPort::SetRts(bool on) {
    NoteWireCall("SetRts");
    if (!Ready()) {
        return false;
    }
    int bits = TIOCM_RTS;
    // A line without modem signals (a pseudo-terminal) has no RTS to switch.
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0 && errno != ENOTTY && errno != EINVAL) {
        return Gone(errno);
    }
    rts_ = on;
    return true;
}

bool SerialPort::SetRtsControl(RtsControl control) {
    NoteWireCall("SetRtsControl");
    return SetRts(control == RtsControl::Enable);
}

void SerialPort::NoteActivity(Clock::time_point when) const {
    if (device_ != 0) {
        detail::NoteLineActivity(dev_t(device_), when);
    }
}

Clock::time_point SerialPort::LastLineActivity() const {
    return device_ != 0 ? detail::LastLineActivity(dev_t(device_)) : Clock::time_point{};
}

int SerialPort::InputQueued() const {
    NoteWireCall("InputQueued");
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &queued) != 0) {
        return -1;
    }
    return queued;
}

} // namespace platform
