// One COM port in front of any simulator, with the faults of a real line: the simulator runs on
// a pseudo-terminal of its own in a private folder, and the line relays what the host writes to
// it (with the host's line settings) and its answers back through the front's faults (silence,
// delay, split replies, spoiled checksums, short replies, line-speed pacing). The port can also
// be unplugged, as an adapter pulled from its socket: it vanishes from the ports folder and a
// port the host holds open hangs up; plugged in again it is a new line under the same name.
#pragma once

#include "harness/pty_device.h"
#include "harness/quiet_watch.h"
#include "harness/wake_pipe.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

class FaultLine {
public:
    // Links <ports>/<comName> at once; nothing answers until Connect.
    FaultLine(const PortsDirectory& ports, const std::string& comName);
    ~FaultLine();
    FaultLine(const FaultLine&) = delete;
    FaultLine& operator=(const FaultLine&) = delete;

    // Where the simulator behind the line is made, under ComName().
    const PortsDirectory& Inside() const { return inside_; }
    const std::string& ComName() const { return comName_; }
    // Relays to the simulator on <Inside()>/<ComName()>; false when there is none.
    bool Connect();

    // The faults in force (kept across unplugging).
    void SetFaults(const Faults& faults);
    Faults GetFaults() const;
    // Silence on or off, leaving the other faults as they are. Ending a silence drops what the
    // simulator still says about what reached it while silent, and the host's next bytes wait
    // until that is done.
    void SetSilent(bool silent);

    // Puts bytes on the line towards the host now, as bytes left over from an earlier exchange
    // (or another talker on the bus) would be: false when the port is unplugged.
    bool Inject(const std::vector<std::uint8_t>& bytes);

    // Removes the port: false when it was not plugged in. A reply being sent ends at its next
    // byte; the port leaves the folder when that send has let go of it.
    bool Unplug();
    // Brings it back under the same name on a new line, once the port unplugged before is
    // gone. The new line starts clean: what the simulator still says about what reached it
    // through the old port is dropped, and what the host writes waits until that is done.
    // False when it was plugged in. Throws std::system_error when no line can be made
    // or the name is taken by something else; the port then stays unplugged.
    bool Replug();
    bool Plugged() const;

private:
    void OnHostBytes(PtyDevice& front, const std::uint8_t* data, std::size_t len);
    void RelayAnswers();
    // Drops what the simulator has sent; true when nothing is under way behind the line, so
    // that whatever it sends later answers what reaches it later. Under mutex_.
    bool DropOldAnswers();

    const PortsDirectory& ports_;
    std::string comName_;
    PortsDirectory inside_;
    mutable std::mutex mutex_; // guards front_, faults_, inner_, cleanLine_, stopping_
    // Null while unplugged. Shared with the relay while it sends, so a delayed or paced reply
    // holds no lock; an unplug shuts it, and the port goes when that send lets go of it.
    std::shared_ptr<PtyDevice> front_;
    // Port objects not yet destroyed (the plugged one and any an unplug left to a send), and
    // the wake-up when one goes. Own lock: a replug waits on it holding mutex_, and the send
    // holding the old port lets go of it without mutex_.
    std::mutex portsLock_;
    std::condition_variable portGone_;
    int livePorts_ = 0;
    Faults faults_;
    int inner_ = -1; // our end of the simulator's line (its slave side)
    // False from an unplug, or the end of a silence, until the simulator has nothing under way
    // that it was sent before.
    bool cleanLine_ = true;
    WakePipe wake_;
    QuietWatch relayWatch_; // the relay
    bool stopping_ = false;
    std::thread relay_;
};

} // namespace devsim
