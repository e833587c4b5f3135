// A page's own device command (a button that talks to the device): the window's device lock
// taken for the command, the exchanges on the window's command worker, the result shown on the
// user-interface thread before the lock is given back. "Error executing Command" on failure.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "pluginsupport_ui/CommandName.h"

class QAbstractButton;

namespace qv4hd {

// A button's text as the user reads it: the name of the change it asks for.
using pluginsupport::CommandName;

class CQV7Page;

class CPageCommand {
public:
    CPageCommand() = default;
    CPageCommand(const CPageCommand&) = delete;
    CPageCommand& operator=(const CPageCommand&) = delete;

    // Runs `exchange` (session) on the worker once the lock is the command's; `shown` runs on
    // the page's thread with its result (true) while the lock is still held. Nothing runs
    // without a window or while the command is busy. A command that changes the device names
    // itself in `change` (its button's text): a close carries it out first and says how it
    // ended (or that it was not sent); a read is stopped by a close. A change asks first when
    // the window's values are for another validator than the one on the line.
    void Run(CQV7Page& page, std::function<bool(std::uint8_t session)> exchange,
             std::function<void()> shown, QString change = {});
    // From the asking until the lock is given back.
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};

} // namespace qv4hd
