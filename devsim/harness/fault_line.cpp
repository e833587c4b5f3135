#include "harness/fault_line.h"

#include "harness/device_thread.h"
#include "harness/line_io.h"

#include <array>
#include <chrono>

#include <termios.h>
#include <unistd.h>

namespace devsim {
namespace {

// Gives the simulator's line the speed and parity the host set on the front line, so a
// simulator that listens only at its own settings hears what a real device would.
void CopyLineSettings(int from, int to) {
    termios host{};
    termios inner{};
    if (::tcgetattr(from, &host) != 0 || ::tcgetattr(to, &inner) != 0) {
        return;
    }
    constexpr tcflag_t kParity = PARENB | PARODD | CMSPAR;
    inner.c_cflag = (inner.c_cflag & ~kParity) | (host.c_cflag & kParity);
    ::cfsetispeed(&inner, ::cfgetospeed(&host));
    ::cfsetospeed(&inner, ::cfgetospeed(&host));
    ::tcsetattr(to, TCSANOW, &inner);
}

// Whether the port drops what the simulator says.
bool Silent(PtyDevice& front) {
    std::lock_guard<std::mutex> hold(front.Mutex());
    return front.GetFaults().silent;
}

} // namespace

FaultLine::FaultLine(const PortsDirectory& ports, const std::string& comName)
    : ports_(ports), comName_(comName), inside_(ports.Path() + "/line-" + comName, false) {
    Replug();
    // The relay is part of the line in front, not of the simulator behind it.
    relayWatch_.Enrol(ports.Path());
    relay_ = std::thread([this] {
        RunAsDeviceThread();
        RelayAnswers();
    });
}

FaultLine::~FaultLine() {
    std::shared_ptr<PtyDevice> front;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        front = std::move(front_);
    }
    if (front) {
        front->Shut(); // also cuts short a reply the relay is sending
    }
    wake_.Wake();
    relay_.join();
    relayWatch_.Leave();
    front.reset();
    if (inner_ >= 0) {
        ::close(inner_);
    }
}

bool FaultLine::Connect() {
    const int fd = OpenRawLine(inside_.Path() + "/" + comName_);
    if (fd < 0) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inner_ >= 0) {
            ::close(inner_);
        }
        inner_ = fd;
    }
    wake_.Wake(); // the relay picks up the new line
    return true;
}

void FaultLine::SetFaults(const Faults& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool wasSilent = faults_.silent;
    faults_ = faults;
    if (front_) {
        wasSilent = Silent(*front_);
        std::lock_guard<std::mutex> hold(front_->Mutex());
        front_->GetFaults() = faults;
    }
    if (wasSilent && !faults.silent) {
        // What the simulator still says about what reached it while the line was silent is
        // lost with the silence.
        cleanLine_ = false;
    }
}

Faults FaultLine::GetFaults() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (front_) {
        std::lock_guard<std::mutex> hold(front_->Mutex());
        return front_->GetFaults();
    }
    return faults_;
}

void FaultLine::SetSilent(bool silent) {
    Faults f = GetFaults();
    f.silent = silent;
    SetFaults(f);
}

bool FaultLine::Inject(const std::vector<std::uint8_t>& bytes) {
    std::shared_ptr<PtyDevice> front;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        front = front_;
    }
    if (!front) {
        return false;
    }
    front->SendRaw(bytes.data(), bytes.size());
    return true;
}

bool FaultLine::Unplug() {
    std::shared_ptr<PtyDevice> front;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!front_) {
            return false;
        }
        {
            std::lock_guard<std::mutex> hold(front_->Mutex());
            faults_ = front_->GetFaults();
        }
        front = std::move(front_);
    }
    // Closing both sides of the pseudo-terminal hangs up a port the host holds open, and the
    // link leaves the ports folder with it (when the relay lets go of a reply it is sending,
    // at that reply's next byte).
    front->Shut();
    front.reset();
    {
        // The port's reader has ended (Shut waits for it), so all it passed on has reached the
        // simulator. What the simulator says from now on answers that, until it has nothing
        // left under way: the next port does not get it.
        std::lock_guard<std::mutex> lock(mutex_);
        cleanLine_ = false;
    }
    return true;
}

bool FaultLine::Replug() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (front_ || stopping_) {
        return false;
    }
    {
        // Its link and pseudo-terminal still stand until the old port is destroyed: a new one
        // under the same name would find the name taken.
        std::unique_lock<std::mutex> ports(portsLock_);
        portGone_.wait(ports, [this] { return livePorts_ == 0; });
        ++livePorts_; // before the port exists, so that its deleter always has one to count
    }
    auto gone = [this](PtyDevice* port) {
        delete port;
        {
            std::lock_guard<std::mutex> ports(portsLock_);
            --livePorts_;
        }
        portGone_.notify_all();
    };
    PtyDevice* port = nullptr;
    try {
        port = new PtyDevice(ports_, comName_);
    } catch (...) {
        gone(nullptr);
        throw;
    }
    std::shared_ptr<PtyDevice> front(port, gone);
    front->GetFaults() = faults_;
    front->Start([this](PtyDevice& dev, const std::uint8_t* data, std::size_t len) {
        OnHostBytes(dev, data, len);
    });
    front_ = std::move(front);
    cleanLine_ = cleanLine_ || DropOldAnswers();
    return true;
}

bool FaultLine::DropOldAnswers() {
    return DropAndCheckQuiet(inner_, inside_.Path());
}

bool FaultLine::Plugged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return front_ != nullptr;
}

void FaultLine::OnHostBytes(PtyDevice& front, const std::uint8_t* data, std::size_t len) {
    int inner = -1;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (front_.get() != &front) {
            return; // unplugged: the bytes are lost with the port
        }
        // The simulator may still be answering what an earlier port passed on (on a busy
        // machine its threads may not even have run yet): these bytes reach it only once that
        // answer is given and dropped, so that all it says from now on is for this port.
        while (!cleanLine_ && !(cleanLine_ = DropOldAnswers())) {
            lock.unlock();
            // Woken when a thread behind goes back to waiting; the bound is for one that waits
            // for room on the line, which only DropOldAnswers drains.
            AwaitSomeDeviceWaiting(5);
            lock.lock();
            if (front_.get() != &front) {
                return; // unplugged meanwhile: the bytes are lost with the port
            }
        }
        inner = inner_;
    }
    if (inner < 0) {
        return;
    }
    CopyLineSettings(front.SlaveFd(), inner);
    WriteOrDrop(inner, data, len);
}

void FaultLine::RelayAnswers() {
    std::array<std::uint8_t, 4096> buffer{};
    RelayLine(
        relayWatch_, wake_,
        [this]() -> std::optional<int> {
            std::lock_guard<std::mutex> lock(mutex_);
            return stopping_ ? std::nullopt : std::optional<int>(inner_);
        },
        [&](int line) {
            std::shared_ptr<PtyDevice> front;
            ssize_t n = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (line != inner_) {
                    return; // connected anew meanwhile
                }
                if (!cleanLine_) {
                    cleanLine_ = DropOldAnswers(); // an answer for an unplugged port
                    return;
                }
                n = ::read(line, buffer.data(), buffer.size());
                front = front_;
                // Read while the line is silent, it is lost even if the line answers again
                // before it is sent.
                if (front && Silent(*front)) {
                    front.reset();
                }
            }
            if (n > 0 && front) {
                front->Send(buffer.data(), std::size_t(n)); // an unplugged line loses it
            }
        },
        [](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // no simulator behind
        });
}

} // namespace devsim
