// The modal dialog that runs a firmware update: it starts the engine, shows its progress once
// a second and, when the engine has finished, shows the outcome and closes itself. The user
// cannot close it before: it has no buttons and no close box, and Enter and Escape do nothing.
#pragma once

#include "uikit/dialog.h"

class CFWUpdate;
class QProgressBar;
class QTimer;

namespace uikit {
class CResourceModule;
}

class CFWUpdateWait : public uikit::CDialog {
    Q_OBJECT
public:
    // `engine` (not owned) is configured and not yet started; `resources` are the calling
    // plug-in's texts. Both outlive the dialog.
    CFWUpdateWait(CFWUpdate& engine, const uikit::CResourceModule& resources,
                  QWidget* parent = nullptr);
    ~CFWUpdateWait() override;

    QProgressBar* ProgressBar() const { return progress_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Only the engine ends the dialog.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnInitDialog();
    void OnTimer();

    CFWUpdate& engine_;
    const uikit::CResourceModule& resources_;
    QProgressBar* progress_;
    QTimer* timer_;
    bool started_ = false;
};
