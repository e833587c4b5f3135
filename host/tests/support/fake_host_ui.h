// A user interface for the flows without windows: it answers the dialog and the warning as
// the test set them and records every message and the wait window's life.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_ui.h"

namespace hosttest {

class FakeHostUi : public pantegra::IHostUi {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        return answerYes;
    }
    std::optional<pantegra::ConnectChoice>
    RunConnectDialog(pantegra::ConnectDialogMode mode, const pantegra::DeviceTable&,
                     const pantegra::ConnectionTable&) override {
        dialogModes.push_back(mode);
        return choice;
    }
    void ShowWaitWindow() override {
        waitOpen = true;
        ++waitShown;
    }
    void KeepWaitWindowPainted() override {
        if (waitOpen) {
            ++paints;
        }
    }
    void CloseWaitWindow() override {
        waitOpen = false;
        ++waitClosed;
    }
    void* HostFrame() override {
        // Asked for exactly when a plug-in is started: the wait window must be gone by then.
        waitOpenAtLaunch.push_back(waitOpen);
        return nullptr;
    }

    void Choose(const std::string& device, const std::string& connection) {
        choice = pantegra::ConnectChoice{device, connection};
    }

    bool answerYes = true;
    std::optional<pantegra::ConnectChoice> choice;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<pantegra::ConnectDialogMode> dialogModes;
    bool waitOpen = false;
    int waitShown = 0;
    int waitClosed = 0;
    int paints = 0;
    std::vector<bool> waitOpenAtLaunch;
};

} // namespace hosttest
