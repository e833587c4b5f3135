// The frame's toolbars: the user's own toolbars, the customisation and Windows dialogs, and
// the bars' layout kept in the per-user settings.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

#include "host/application_look.h"
#include "host/customize_dlg.h"
#include "host/main_frame.h"
#include "host/windows_dlg.h"
#include "platform/registry.h"
#include "uikit/resources.h"

namespace pantegra {
namespace {

// Holds the blob from saveState(); restoreState() ignores a blob saved under a different version,
// so raising kBarsStateVersion discards every user's stored layout once.
constexpr const char* kBarsStateValue = "BarsState";
constexpr int kBarsStateVersion = 1;
// Marks a toolbar with its numeric id. A toolbar without this property reads back as 0, which no
// user-toolbar check accepts.
constexpr const char* kToolBarIdProperty = "toolBarId";

// Registry values of user toolbar `id`: its name and its commands ("57600,57664").
std::string NameValue(int id) {
    // The name value and the commands value share the id, so SaveUserToolBars writes and deletes
    // them as a pair.
    return "UserToolBar" + std::to_string(id);
}
std::string CommandsValue(int id) {
    return "UserToolBarCommands" + std::to_string(id);
}

} // namespace

// Lists the main toolbar first, then user toolbars in id order. With two user bars the size is 3,
// so NextUserToolBarName puts 3 into the "customize.default" text.
QList<QToolBar*> CMainFrame::ToolBars() const {
    QList<QToolBar*> bars{toolBar_};
    for (int id = kFirstUserToolBarId; id <= kLastUserToolBarId; ++id) {
        if (QToolBar* bar = ToolBarById(id)) {
            bars << bar;
        }
    }
    return bars;
}

int CMainFrame::ToolBarId(const QToolBar* bar) const {
    return bar != nullptr ? bar->property(kToolBarIdProperty).toInt() : 0;
}

QToolBar* CMainFrame::ToolBarById(int id) const {
    // Scans every descendant toolbar on each call, so ToolBars() and SaveUserToolBars repeat this
    // scan once per id in the range.
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        if (ToolBarId(bar) == id) {
            return bar;
        }
    }
    return nullptr;
}

QString CMainFrame::NextUserToolBarName() const {
    return texts_.Text("customize.default").arg(ToolBars().size());
}

QToolBar* CMainFrame::AddUserToolBar(int id, const QString& name) {
    auto* bar = new QToolBar(name, this);
    // saveState and restoreState match toolbars by object name, so the name is derived from the id
    // to stay stable across sessions.
    bar->setObjectName(QStringLiteral("UserToolBar%1").arg(id));
    bar->setProperty(kToolBarIdProperty, id);
    bar->setIconSize(QSize(16, 16));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    // Every user toolbar carries a "Customize..." button.
    bar->addAction(Command(kIdViewCustomize));
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

QToolBar* CMainFrame::CreateUserToolBar(const QString& name) {
    // Takes the lowest free id, so a deleted bar's id is reused. It returns nullptr when every id
    // in the range is taken.
    for (int id = kFirstUserToolBarId; id <= kLastUserToolBarId; ++id) {
        if (ToolBarById(id) == nullptr) {
            QToolBar* bar = AddUserToolBar(id, name);
            // A child added to an already visible window stays hidden until shown.
            bar->show();
            SaveUserToolBars();
            return bar;
        }
    }
    return nullptr;
}

void CMainFrame::RenameUserToolBar(QToolBar* bar, const QString& name) {
    if (bar != nullptr && IsUserToolBarId(ToolBarId(bar))) {
        bar->setWindowTitle(name);
        SaveUserToolBars();
    }
}

bool CMainFrame::DeleteUserToolBar(QToolBar* bar) {
    if (bar == nullptr || !IsUserToolBarId(ToolBarId(bar))) {
        return false;
    }
    removeToolBar(bar);
    // deleteLater keeps the bar as a child until the event loop runs. Clearing the id first stops
    // ToolBarById from finding it, so the save below erases its values.
    bar->setProperty(kToolBarIdProperty, 0);
    bar->deleteLater();
    SaveUserToolBars();
    return true;
}

void CMainFrame::AddCommandToToolBar(QToolBar* bar, int commandId) {
    QAction* command = Command(commandId);
    // A command already on the bar, or an id with no command, is ignored, so a repeated id in the
    // stored list adds one button.
    if (bar == nullptr || command == nullptr || bar->actions().contains(command)) {
        return;
    }
    // Before the toolbar's own end: its "Customize..." button stays last.
    QAction* customize = Command(kIdViewCustomize);
    // With a null "before" action, insertAction appends.
    bar->insertAction(bar->actions().contains(customize) ? customize : nullptr, command);
    if (IsUserToolBarId(ToolBarId(bar))) {
        SaveUserToolBars();
    }
}

QList<QAction*> CMainFrame::MenuCommands() const {
    QList<QAction*> commands;
    for (const auto& [id, command] : commands_) {
        // Commands that open a submenu, or that have no text, cannot be put on a toolbar.
        if (command->menu() == nullptr && !command->text().isEmpty()) {
            commands << command;
        }
    }
    return commands;
}

int CMainFrame::CommandId(const QAction* command) const {
    for (const auto& [id, action] : commands_) {
        if (action == command) {
            return id;
        }
    }
    return 0;
}

void CMainFrame::SaveUserToolBars() const {
    using platform::Hive;
    using platform::Registry;
    // Every id in the range is either written or cleared, so values left by deleted bars
    // disappear.
    for (int id = kFirstUserToolBarId; id <= kLastUserToolBarId; ++id) {
        const QToolBar* bar = ToolBarById(id);
        if (bar == nullptr) {
            Registry::DeleteValue(Hive::CurrentUser, kWorkspaceKey, NameValue(id));
            Registry::DeleteValue(Hive::CurrentUser, kWorkspaceKey, CommandsValue(id));
            continue;
        }
        std::string commands;
        for (const QAction* action : bar->actions()) {
            // The Customize button is left out because AddUserToolBar adds it again. Actions with
            // no command id (0) are also dropped. A bar holding 57600, Customize, 57664 stores
            // "57600,57664".
            if (const int command = CommandId(action); command != kIdViewCustomize && command) {
                commands += (commands.empty() ? "" : ",") + std::to_string(command);
            }
        }
        Registry::SetString(Hive::CurrentUser, kWorkspaceKey, NameValue(id),
                            bar->windowTitle().toStdString());
        Registry::SetString(Hive::CurrentUser, kWorkspaceKey, CommandsValue(id), commands);
    }
}

void CMainFrame::RestoreUserToolBars() {
    using platform::Hive;
    using platform::Registry;
    for (int id = kFirstUserToolBarId; id <= kLastUserToolBarId; ++id) {
        const auto name = Registry::QueryString(Hive::CurrentUser, kWorkspaceKey, NameValue(id));
        // A missing name value means no bar with this id.
        if (!name) {
            continue;
        }
        QToolBar* bar = AddUserToolBar(id, QString::fromStdString(*name));
        const QString commands = QString::fromStdString(
            Registry::QueryString(Hive::CurrentUser, kWorkspaceKey, CommandsValue(id))
                .value_or(""));
        // An empty or absent commands value yields a bar holding only its Customize button.
        for (const QString& command : commands.split(',', Qt::SkipEmptyParts)) {
            AddCommandToToolBar(bar, command.toInt());
        }
    }
}

void CMainFrame::SaveBarsState() const {
    // The byte copy lets the platform registry store the layout as a binary value.
    const QByteArray state = saveState(kBarsStateVersion);
    platform::Registry::SetBinary(platform::Hive::CurrentUser, kWorkspaceKey, kBarsStateValue,
                                  std::vector<std::uint8_t>(state.begin(), state.end()));
}

void CMainFrame::RestoreBarsState() {
    const auto state = platform::Registry::QueryBinary(platform::Hive::CurrentUser, kWorkspaceKey,
                                                       kBarsStateValue);
    // Without a stored value the default placement from addToolBar stays. restoreState only
    // positions bars that already exist, so user bars must be created first.
    if (state) {
        restoreState(QByteArray(reinterpret_cast<const char*>(state->data()),
                                static_cast<qsizetype>(state->size())),
                     kBarsStateVersion);
    }
}

void CMainFrame::FillToolbarsMenu() {
    // clear() deletes only actions the menu owns. The toggle actions belong to their toolbars and
    // survive being listed again.
    toolbarsMenu_->clear();
    for (QToolBar* bar : ToolBars()) {
        bar->toggleViewAction()->setStatusTip(texts_.Text("prompt.toolbar"));
        toolbarsMenu_->addAction(bar->toggleViewAction());
    }
    toolbarsMenu_->addSeparator();
    toolbarsMenu_->addAction(Command(kIdViewCustomize));
}

// The caller owns the returned menu. It mirrors the Toolbars menu so both list the same bars.
QMenu* CMainFrame::createPopupMenu() {
    auto* menu = new QMenu(this);
    for (QToolBar* bar : ToolBars()) {
        bar->toggleViewAction()->setStatusTip(texts_.Text("prompt.toolbar"));
        menu->addAction(bar->toggleViewAction());
    }
    menu->addSeparator();
    menu->addAction(Command(kIdViewCustomize));
    return menu;
}

void CMainFrame::OnViewCustomize() {
    // The dialog lives on the stack, and DoModal blocks until it closes.
    CCustomizeDlg dialog(*this, texts_);
    dialog.DoModal();
}

void CMainFrame::OnWindowsDialog() {
    CWindowsDlg dialog(mdiArea_, texts_, this);
    dialog.DoModal();
}

} // namespace pantegra
