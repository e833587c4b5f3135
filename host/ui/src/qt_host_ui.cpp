/*
 * Turns the host's requests for user interaction into Qt dialogs parented on the main frame held
 * in frame_. Warnings and yes/no questions become message boxes, and the connect dialog's choice
 * comes back as plain strings. A wait window lives in wait_ from ShowWaitWindow until
 * CloseWaitWindow. With texts_ null, the wait dialog uses its own default texts.
 */
#include "host/qt_host_ui.h"

#include "host/connect_new_device_dlg.h"
#include "host/host_resources.h"
#include "host/main_frame.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace pantegra {

CQtHostUi::~CQtHostUi() = default;

void CQtHostUi::ShowMessage(const std::string& text) {
    // OK only, with the exclamation icon message boxes get by default.
    uikit::MessageBox(frame_, QString::fromStdString(text), uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Warning);
}

bool CQtHostUi::AskYesNo(const std::string& text) {
    // Only the Yes button counts as true; No, or dismissing the box any other way, gives false.
    return uikit::MessageBox(frame_, QString::fromStdString(text), uikit::MsgButtons::YesNo,
                             uikit::MsgIcon::Question) == uikit::IDYES;
}

std::optional<ConnectChoice> CQtHostUi::RunConnectDialog(ConnectDialogMode mode,
                                                         const DeviceTable& devices,
                                                         const ConnectionTable& connections) {
    CConnectNewDeviceDlg dialog(mode, frame_);
    dialog.SetCollections(devices, connections);
    // Anything but OK, such as Cancel or closing the dialog, yields nullopt, so the caller never
    // gets an empty choice.
    if (dialog.Run() != uikit::IDOK) {
        return std::nullopt;
    }
    return ConnectChoice{dialog.DeviceText().toStdString(), dialog.ConnectionText().toStdString()};
}

// A second call replaces the window held in wait_, which destroys the earlier one.
void CQtHostUi::ShowWaitWindow() {
    // A dialog of the host's own: a satellite gives its caption and text in its language.
    wait_ = texts_ != nullptr
                ? std::make_unique<CWaitDialog>(texts_->DialogText(kWaitDialog, kWaitTextId),
                                                texts_->DialogText(kWaitDialog, 0))
                : std::make_unique<CWaitDialog>();
    wait_->ShowNow();
}

// Does nothing when no wait window is open, so callers may call it between steps without checking.
void CQtHostUi::KeepWaitWindowPainted() {
    if (wait_) {
        wait_->KeepPainted();
    }
}

void CQtHostUi::CloseWaitWindow() {
    wait_.reset();
}

// The pointer is the frame's QMainWindow base as void*, so a caller must cast it back to
// QMainWindow*.
void* CQtHostUi::HostFrame() {
    return static_cast<QMainWindow*>(frame_);
}

} // namespace pantegra
