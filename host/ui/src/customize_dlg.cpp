/*
 * Lets the user show, hide, create and rename toolbars of a CMainFrame, delete them, and put menu
 * commands on them. The left list mirrors the frame's toolbars, with a check box for visibility
 * and each bar's id under kIdRole. The right list holds each menu command with its command id
 * under the same role. Every action goes to the frame by id and then refills the toolbar list with
 * FillToolBars, so the list always follows the frame rather than keeping a state of its own.
 */
#include "host/customize_dlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

#include "host/main_frame.h"
#include "uikit/resources.h"
#include "uikit/modal_runs.h"

namespace pantegra {
namespace {

constexpr int kIdRole = Qt::UserRole + 1;

// Drops everything from the first tab on, then every '&'; e.g. "&New\tCtrl+N" becomes "New".
QString Plain(QString text) {
    text = text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
    return text.remove('&');
}

} // namespace

CCustomizeDlg::CCustomizeDlg(CMainFrame& frame, const uikit::CResourceModule& texts)
    : uikit::CDialog(&frame, uikit::DialogKeys::Standard), frame_(frame), texts_(texts),
      toolBars_(new QListWidget(this)), commands_(new QListWidget(this)) {
    setWindowTitle(texts.Text("customize.caption"));
    // Every menu command the frame knows can go on a toolbar.
    for (QAction* command : frame.MenuCommands()) {
        auto* item = new QListWidgetItem(command->icon(), Plain(command->text()), commands_);
        item->setData(kIdRole, frame.CommandId(command));
    }
    connect(toolBars_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // A row whose id no longer names a bar is ignored.
        if (QToolBar* bar = frame_.ToolBarById(item->data(kIdRole).toInt())) {
            bar->setVisible(item->checkState() == Qt::Checked);
        }
    });

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    // Each helper button is an ActionRole button in the vertical box, wired to its handler.
    auto add = [&](const char* key, auto handler) {
        QPushButton* b = buttons->addButton(texts.Text(key), QDialogButtonBox::ActionRole);
        connect(b, &QPushButton::clicked, this, handler);
    };
    add("customize.new", [this] { OnNew(); });
    add("customize.rename", [this] { OnRename(); });
    add("customize.delete", [this] { OnDelete(); });
    add("customize.add", [this] { OnAddCommand(); });
    QPushButton* close =
        buttons->addButton(texts.Text("customize.close"), QDialogButtonBox::AcceptRole);
    // Close is the box's AcceptRole button; its click runs OnOK.
    connect(close, &QPushButton::clicked, this, [this] { OnOK(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(texts.Text("customize.toolbars"), this), 0, 0);
    layout->addWidget(new QLabel(texts.Text("customize.commands"), this), 0, 1);
    layout->addWidget(toolBars_, 1, 0);
    layout->addWidget(commands_, 1, 1);
    layout->addWidget(buttons, 1, 2);
    SetTemplateSize(320, 183);
    FillToolBars();
}

void CCustomizeDlg::FillToolBars() {
    // Without the blocker, clearing and setting check states would send itemChanged and show or
    // hide bars while the list is rebuilt.
    const QSignalBlocker block(toolBars_);
    const int row = toolBars_->currentRow();
    toolBars_->clear();
    for (QToolBar* bar : frame_.ToolBars()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), toolBars_);
        item->setData(kIdRole, frame_.ToolBarId(bar));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // While the frame is hidden no bar reports itself visible, so every bar is listed as
        // checked.
        item->setCheckState(bar->isVisible() || !frame_.isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    // Keeps the earlier row within the new count; e.g. row 2 with two bars left gives row 1, and
    // an empty list gives -1, no current row.
    toolBars_->setCurrentRow(std::min(std::max(row, 0), toolBars_->count() - 1));
}

QString CCustomizeDlg::AskName(const QString& current) {
    // The question's loop is counted as every modal run is: a device window closed while it is
    // up is freed only once it has been answered.
    const uikit::CModalRun run;
    return QInputDialog::getText(this, windowTitle(), texts_.Text("customize.name"),
                                 QLineEdit::Normal, current);
}

bool CCustomizeDlg::OnNew(const QString& name) {
    // An empty name asks the user, offering the frame's next name; a cancelled question yields an
    // empty string and returns false.
    const QString chosen = name.isEmpty() ? AskName(frame_.NextUserToolBarName()) : name;
    // The name is trimmed and a blank one refused; the frame may also refuse, returning null.
    if (chosen.trimmed().isEmpty() || frame_.CreateUserToolBar(chosen.trimmed()) == nullptr) {
        return false;
    }
    FillToolBars();
    // The last row of the refilled list becomes the current one.
    toolBars_->setCurrentRow(toolBars_->count() - 1);
    return true;
}

bool CCustomizeDlg::OnRename(const QString& name) {
    QListWidgetItem* item = toolBars_->currentItem();
    QToolBar* bar = item ? frame_.ToolBarById(item->data(kIdRole).toInt()) : nullptr;
    // Only a bar whose id the frame counts as a user toolbar can be renamed.
    if (bar == nullptr || !CMainFrame::IsUserToolBarId(frame_.ToolBarId(bar))) {
        return false;
    }
    const QString chosen = name.isEmpty() ? AskName(bar->windowTitle()) : name;
    if (chosen.trimmed().isEmpty()) {
        return false;
    }
    frame_.RenameUserToolBar(bar, chosen.trimmed());
    FillToolBars();
    return true;
}

void CCustomizeDlg::OnDelete() {
    QListWidgetItem* item = toolBars_->currentItem();
    // The list is refilled only when the current row still names a bar.
    if (QToolBar* bar = item ? frame_.ToolBarById(item->data(kIdRole).toInt()) : nullptr) {
        frame_.DeleteUserToolBar(bar);
        FillToolBars();
    }
}

void CCustomizeDlg::OnAddCommand() {
    QListWidgetItem* bar = toolBars_->currentItem();
    QListWidgetItem* command = commands_->currentItem();
    if (bar != nullptr && command != nullptr) {
        frame_.AddCommandToToolBar(frame_.ToolBarById(bar->data(kIdRole).toInt()),
                                   command->data(kIdRole).toInt());
    }
}

} // namespace pantegra
