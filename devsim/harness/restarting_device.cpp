#include "harness/restarting_device.h"

#include "harness/device_thread.h"
#include "harness/line_io.h"

#include "platform/termios_speed.h"

#include <array>

#include <termios.h>
#include <unistd.h>

namespace devsim {
namespace {

// Gives the inner line the speed the host set on the front line, so a simulator that only
// listens at its own speed hears what a real device would.
void SetSpeed(int fd, std::uint32_t baud) {
    termios t{};
    speed_t speed{};
    if (::tcgetattr(fd, &t) != 0 || !platform::BaudToSpeed(baud, speed)) {
        return;
    }
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    ::tcsetattr(fd, TCSANOW, &t);
}

} // namespace

RestartingDevice::RestartingDevice(const PortsDirectory& ports, const std::string& comName)
    : front_(ports, comName), inside_(ports.Path() + "/inside-" + comName, false) {
    front_.Start(
        [this](PtyDevice&, const std::uint8_t* data, std::size_t len) { OnHostBytes(data, len); });
    // The relay is part of the device in front, not of the simulators behind it.
    watch_.Enrol(front_.Folder());
    relay_ = std::thread([this] {
        RunAsDeviceThread();
        RelayAnswers();
    });
}

RestartingDevice::~RestartingDevice() {
    front_.Stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.Wake();
    relay_.join();
    watch_.Leave();
    CloseInner();
}

void RestartingDevice::CloseInner() {
    if (inner_ >= 0) {
        ::close(inner_);
        inner_ = -1;
    }
}

bool RestartingDevice::SwitchTo(const std::string& innerComName) {
    const int fd = OpenRawLine(inside_.Path() + "/" + innerComName);
    if (fd < 0) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Switched on for the first time, no simulator had anything to say yet.
        cleanLine_ = cleanLine_ && inner_ < 0;
        CloseInner();
        inner_ = fd;
        innerBaud_ = 0;
    }
    // The relay waits on the old line; let it pick up the new one.
    wake_.Wake();
    return true;
}

void RestartingDevice::OnHostBytes(const std::uint8_t* data, std::size_t len) {
    std::unique_lock<std::mutex> lock(mutex_);
    // After a switch, a simulator behind may still be answering what reached it before (on a
    // busy machine its threads may not even have run yet): the host's bytes go on once that
    // answer is given and dropped, so that all that comes back answers them.
    while (inner_ >= 0 && !cleanLine_ &&
           !(cleanLine_ = DropAndCheckQuiet(inner_, inside_.Path()))) {
        lock.unlock();
        // Woken when a thread behind goes back to waiting; the bound is for one that waits
        // for room on the line, which only DropAndCheckQuiet drains.
        AwaitSomeDeviceWaiting(5);
        lock.lock();
    }
    if (inner_ < 0) {
        return;
    }
    const std::uint32_t baud = front_.LineBaud();
    if (baud != innerBaud_) {
        SetSpeed(inner_, baud);
        innerBaud_ = baud;
    }
    WriteOrDrop(inner_, data, len);
}

void RestartingDevice::RelayAnswers() {
    std::array<std::uint8_t, 4096> buffer{};
    RelayLine(
        watch_, wake_,
        [this]() -> std::optional<int> {
            std::lock_guard<std::mutex> lock(mutex_);
            return stopping_ ? std::nullopt : std::optional<int>(inner_);
        },
        [&](int line) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (line != inner_) {
                return; // switched meanwhile: what the old simulator said is lost
            }
            if (!cleanLine_) {
                cleanLine_ = DropAndCheckQuiet(line, inside_.Path()); // said before the switch
                return;
            }
            const ssize_t n = ::read(line, buffer.data(), buffer.size());
            if (n > 0) {
                front_.SendRaw(buffer.data(), std::size_t(n));
            }
        },
        [this](int line) {
            // The simulator behind has gone: nothing answers until the next switch.
            std::lock_guard<std::mutex> lock(mutex_);
            if (line == inner_) {
                CloseInner();
            }
        });
}

} // namespace devsim
