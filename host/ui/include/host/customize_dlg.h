// View > Customize...: which toolbars are shown, the user's own toolbars (new, renamed,
// deleted) and the menu commands put on them.
#pragma once

#include "uikit/dialog.h"

class QListWidget;

namespace uikit {
class CResourceModule;
}

namespace pantegra {

class CMainFrame;

class CCustomizeDlg : public uikit::CDialog {
    Q_OBJECT
public:
    CCustomizeDlg(CMainFrame& frame, const uikit::CResourceModule& texts);

    QListWidget* ToolBars() const { return toolBars_; }
    QListWidget* Commands() const { return commands_; }

    // A new user toolbar named `name` (asked for when empty); false when all ten exist.
    bool OnNew(const QString& name = {});
    bool OnRename(const QString& name = {});
    void OnDelete();
    // Puts the selected command on the selected toolbar.
    void OnAddCommand();

private:
    void FillToolBars();
    QString AskName(const QString& current);

    CMainFrame& frame_;
    const uikit::CResourceModule& texts_;
    QListWidget* toolBars_;
    QListWidget* commands_;
};

} // namespace pantegra
