// The flows' user interface on Qt: message boxes through uikit, the Connect New Device
// dialog, and the wait window during autodetection.
#pragma once

#include <memory>

#include "common/wait_dialog.h"
#include "host/host_ui.h"

namespace uikit {
class CResourceModule;
}

namespace pantegra {

class CMainFrame;

class CQtHostUi : public IHostUi {
public:
    CQtHostUi() = default;
    ~CQtHostUi() override;

    // The frame that owns message boxes and dialogs and is handed to the plug-ins.
    void SetFrame(CMainFrame* frame) { frame_ = frame; }
    // The host's texts in the language in force, for the wait window; without them it shows
    // the built-in English texts.
    void SetTexts(const uikit::CResourceModule* texts) { texts_ = texts; }

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    std::optional<ConnectChoice> RunConnectDialog(ConnectDialogMode mode,
                                                  const DeviceTable& devices,
                                                  const ConnectionTable& connections) override;
    void ShowWaitWindow() override;
    void KeepWaitWindowPainted() override;
    void CloseWaitWindow() override;
    void* HostFrame() override;

    // The wait window while it is shown, else nullptr.
    CWaitDialog* WaitWindow() const { return wait_.get(); }

private:
    CMainFrame* frame_ = nullptr;
    const uikit::CResourceModule* texts_ = nullptr;
    std::unique_ptr<CWaitDialog> wait_;
};

} // namespace pantegra
