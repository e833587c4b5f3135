// What the host's start-up and flows need of the user interface. The Qt frame implements
// it; tests drive the flows with their own implementation.
#pragma once

#include <optional>
#include <string>

#include "host/host_tables.h"

namespace pantegra {

enum class ConnectDialogMode { ConnectNewDevice = 0, FirmwareUpdate = 1 };

// The two texts the user confirmed in the Connect New Device dialog.
struct ConnectChoice {
    std::string device;
    std::string connection;
};

class IHostUi {
public:
    virtual ~IHostUi() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // A question with Yes and No buttons; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // The Connect New Device dialog on the live tables; nothing when it was not closed with OK.
    virtual std::optional<ConnectChoice> RunConnectDialog(ConnectDialogMode mode,
                                                          const DeviceTable& devices,
                                                          const ConnectionTable& connections) = 0;

    // The wait window of an autodetection: shown and painted at once, kept painted between
    // the pings (the search runs on the user-interface thread), closed when it ends.
    virtual void ShowWaitWindow() = 0;
    virtual void KeepWaitWindowPainted() = 0;
    virtual void CloseWaitWindow() = 0;

    // The host main frame handed to the plug-ins.
    virtual void* HostFrame() = 0;
};

} // namespace pantegra
