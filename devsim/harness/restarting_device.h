// One COM port in front of several simulators taking turns, as a reader is its application
// until it restarts into its bootloader. Each simulator runs on a pseudo-terminal of its own in
// a private ports folder; the device relays what the host writes to the simulator in charge
// (with the host's line speed) and that simulator's answers back to the host.
#pragma once

#include "harness/pty_device.h"
#include "harness/quiet_watch.h"
#include "harness/wake_pipe.h"

#include <mutex>
#include <string>
#include <thread>

namespace devsim {

class RestartingDevice {
public:
    // Links <ports>/<comName> at once; nothing answers until SwitchTo.
    RestartingDevice(const PortsDirectory& ports, const std::string& comName);
    ~RestartingDevice();
    RestartingDevice(const RestartingDevice&) = delete;
    RestartingDevice& operator=(const RestartingDevice&) = delete;

    // Where the simulators behind the port are made, each on a COM name of its own.
    const PortsDirectory& Inside() const { return inside_; }
    // From now on the simulator on <Inside()>/<innerComName> answers; bytes on their way are
    // dropped, as a restarting device loses them: neither what that simulator said before nor
    // what either simulator still says about what reached it before the switch gets to the
    // host, and the host's next bytes wait until that is done. False when there is no such
    // simulator.
    bool SwitchTo(const std::string& innerComName);

    PtyDevice& Front() { return front_; }

private:
    void OnHostBytes(const std::uint8_t* data, std::size_t len);
    void RelayAnswers();
    void CloseInner();

    PtyDevice front_;
    PortsDirectory inside_;
    std::mutex mutex_; // guards inner_, innerBaud_, cleanLine_ and stopping_
    int inner_ = -1;   // our end of the inner simulator's line (its slave side)
    std::uint32_t innerBaud_ = 0;
    // False from a switch until no simulator behind has anything under way from before it.
    bool cleanLine_ = true;
    WakePipe wake_;
    QuietWatch watch_; // the relay thread
    std::thread relay_;
    bool stopping_ = false; // under mutex_
};

} // namespace devsim
