#include "host/main_frame.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

namespace pantegra {
namespace {

// Every menu item of the frame, in menu order. A new command is one more line here.
struct MenuItem {
    const char* menu;
    const char* text;
    int id;
    const char* shortcut;  // nullptr: none
    const char* statusTip; // nullptr: none
    bool separatorBefore;
};

constexpr MenuItem kMenuItems[] = {
    {"&File", "&New", kIdFileNew, "Ctrl+N", nullptr, false},
    {"&File", "E&xit", kIdAppExit, nullptr, nullptr, true},
    {"Tools", "Firmware Update", kIdFirmwareUpdate, nullptr, "Update firmware for a device", false},
};

} // namespace

CMainFrame::CMainFrame() : mdiArea_(new QMdiArea(this)) {
    setWindowTitle(QStringLiteral("Pantegra"));
    setCentralWidget(mdiArea_);
    BuildMenus();
    SetCommandHandler(kIdAppExit, [this] { close(); });
}

void CMainFrame::BuildMenus() {
    std::map<QString, QMenu*> menus;
    for (const MenuItem& item : kMenuItems) {
        const QString title = QString::fromUtf8(item.menu);
        QMenu*& menu = menus[title];
        if (menu == nullptr) {
            menu = menuBar()->addMenu(title);
        }
        if (item.separatorBefore) {
            menu->addSeparator();
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        if (item.shortcut != nullptr) {
            action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
        }
        if (item.statusTip != nullptr) {
            action->setStatusTip(QString::fromUtf8(item.statusTip));
        }
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] {
            const auto it = handlers_.find(id);
            if (it != handlers_.end() && it->second) {
                const auto handler = it->second; // the handler may replace itself
                handler();
            }
        });
        commands_[id] = action;
    }
}

QAction* CMainFrame::Command(int id) const {
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

void CMainFrame::SetCommandHandler(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

} // namespace pantegra
