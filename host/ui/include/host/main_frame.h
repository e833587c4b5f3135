// The host's main window: a frame with menus around the multiple-document area in which
// the plug-ins open their device windows.
#pragma once

#include <functional>
#include <map>

#include <QMainWindow>

class QAction;
class QMdiArea;

namespace pantegra {

// Command ids of the frame's menus.
inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdAppExit = 57665;
inline constexpr int kIdFirmwareUpdate = 32772;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();

    // The area device windows become children of.
    QMdiArea* MdiArea() const { return mdiArea_; }
    // The menu command with this id, or nullptr.
    QAction* Command(int id) const;
    // Runs `handler` when the command is chosen (menu or shortcut).
    void SetCommandHandler(int id, std::function<void()> handler);

private:
    void BuildMenus();

    QMdiArea* mdiArea_;
    std::map<int, QAction*> commands_;
    std::map<int, std::function<void()>> handlers_;
};

} // namespace pantegra
