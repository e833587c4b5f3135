/*
 * Shows the reader's black list in a fixed-header grid and drives the seven list buttons over
 * CBlackListModel. A press that touches the reader first waits for the bus token through the
 * window. RunDeviceWork then runs the model call on the command worker and hands back a
 * continuation. That continuation refills the grid and calls SayOutcome, which reads the model's
 * report once and clears it. Load and Save use file dialogs and run through WithModel, not through
 * the bus. The model's Buttons() decides what is enabled whenever the page is not greyed.
 */
#include "ui/BlackListPage.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "files/SettingsFile.h"
#include "model/KeySystemTextIds.h"
#include "pluginsupport_ui/CommandName.h"
#include "ui/BlackListEntryDialog.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_cell.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/wait_cursor.h"

namespace tolvane {

namespace {

// Saved lists get the extension the open dialog lists.
constexpr int kRowHeight = 20;
// Every grid column, including the row-number column, starts at this width; FillGrid later fits
// the columns to their content.
constexpr int kColumnWidth = 75;

// Registers the black-list slot with two factories: one makes the model and the other builds this
// page over it, so the page never creates its own model.
const CTLNPageRegistration
    kBlackListRegistration(PageSlot::BlackList, {[] { return std::make_unique<CBlackListModel>(); },
                                                 [](CPageModel& m) {
                                                     return new CTLNReaderTabDialog_BlackListDialog(
                                                         static_cast<CBlackListModel&>(m));
                                                 }});

// Makes a button tagged with `id` and stacks it in the button column; the order of the calls sets
// the order of the buttons on screen.
QPushButton* AddButton(QWidget* parent, QVBoxLayout* column, int id) {
    auto* button = WithId(new QPushButton(parent), id);
    column->addWidget(button);
    return button;
}

} // namespace

// The grid is read-only and takes the stretch in row 0, column 0, with the buttons beside it. The
// status label spans both columns underneath.
CTLNReaderTabDialog_BlackListDialog::CTLNReaderTabDialog_BlackListDialog(CBlackListModel& model)
    : CTLNPage(kBlackListPageTemplate, &model) {
    auto* layout = new QGridLayout(this);
    grid_ = WithId(new uikit::CGridCtrl(this), black_list_page::kGrid);
    grid_->SetEditable(false);
    layout->addWidget(grid_, 0, 0);
    auto* buttons = new QVBoxLayout;
    add_ = AddButton(this, buttons, black_list_page::kAdd);
    delete_ = AddButton(this, buttons, black_list_page::kDelete);
    read_ = AddButton(this, buttons, black_list_page::kRead);
    empty_ = AddButton(this, buttons, black_list_page::kEmpty);
    load_ = AddButton(this, buttons, black_list_page::kLoad);
    save_ = AddButton(this, buttons, black_list_page::kSave);
    write_ = AddButton(this, buttons, black_list_page::kWrite);
    buttons->addStretch(1);
    layout->addLayout(buttons, 0, 1);
    status_ = WithId(new QLabel(this), black_list_page::kStatus);
    status_->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("KervFont"));
    font.setPixelSize(36);
    font.setWeight(QFont::ExtraBold);
    font.setStyleStrategy(QFont::PreferQuality);
    status_->setFont(font);
    layout->addWidget(status_, 1, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(0, 1);
    KeySystemResources().ApplyDialogTexts(this, kBlackListPageTemplate);

    // Each button calls its own handler; all device work starts from these slots.
    connect(add_, &QPushButton::clicked, this, &CTLNReaderTabDialog_BlackListDialog::OnAddSerial);
    connect(delete_, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_BlackListDialog::OnDeleteSerial);
    connect(read_, &QPushButton::clicked, this, &CTLNReaderTabDialog_BlackListDialog::OnReadList);
    connect(empty_, &QPushButton::clicked, this, &CTLNReaderTabDialog_BlackListDialog::OnEmptyList);
    connect(load_, &QPushButton::clicked, this, &CTLNReaderTabDialog_BlackListDialog::OnLoadList);
    connect(save_, &QPushButton::clicked, this, &CTLNReaderTabDialog_BlackListDialog::OnSaveList);
    connect(write_, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_BlackListDialog::OnWriteWholeList);
    // InitPage runs last, when the grid and every button exist, because it builds the grid and
    // applies the model's button states.
    InitPage();
}

CTLNReaderTabDialog_BlackListDialog::~CTLNReaderTabDialog_BlackListDialog() = default;

// Maps a control id back to its button by checking the seven buttons. Any other id gives nullptr,
// which Named then passes to CommandName.
QPushButton* CTLNReaderTabDialog_BlackListDialog::Button(int id) const {
    for (QPushButton* b : {add_, delete_, read_, empty_, load_, save_, write_}) {
        if (uikit::ControlId(b) == id) {
            return b;
        }
    }
    return nullptr;
}

// AfterInit comes before ApplyButtons, so the buttons follow the model's state after its
// initialisation.
void CTLNReaderTabDialog_BlackListDialog::InitPage() {
    BuildGrid();
    ListModel().AfterInit();
    ApplyButtons();
}

// Sizes the grid to kRows + 1 rows and Columns() + 1 columns. Row 0 and column 0 are fixed headers
// numbered from 1. With 3 model columns, for example, the grid has 4 columns, numbered 1 to 3
// across the top. Redraw stays off while it builds so the grid repaints once at the end.
void CTLNReaderTabDialog_BlackListDialog::BuildGrid() {
    const int columns = static_cast<int>(ListModel().Columns());
    grid_->SetRedraw(false);
    grid_->SetRowCount(static_cast<int>(CBlackListModel::kRows) + 1);
    grid_->SetColumnCount(columns + 1);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    grid_->SetDefaultBkColour(QColor(255, 255, 224));
    for (int r = 0; r <= static_cast<int>(CBlackListModel::kRows); ++r) {
        grid_->SetRowHeight(r, kRowHeight);
    }
    for (int c = 0; c <= columns; ++c) {
        grid_->SetColumnWidth(c, kColumnWidth);
    }
    grid_->SetItemText(0, 0, Text(kIdsRowColumn));
    for (int r = 1; r <= static_cast<int>(CBlackListModel::kRows); ++r) {
        grid_->SetItemText(r, 0, QString::number(r));
        for (int c = 1; c <= columns; ++c) {
            // Each data cell gets the numeric cell type and starts empty.
            grid_->SetCellType<uikit::CGridCellNumeric>(r, c);
            grid_->SetItemText(r, c, QString());
        }
    }
    for (int c = 1; c <= columns; ++c) {
        grid_->SetItemText(0, c, QString::number(c));
    }
    grid_->WidenColumnsToFitFixedCells();
    grid_->SetRedraw(true);
}

bool CTLNReaderTabDialog_BlackListDialog::ShowPage() {
    return FillGrid();
}

// Blanks every data cell, then writes serial i at the cell that RowOf(i) and ColumnOf(i) give. It
// re-enables the grid and applies the model's buttons, which undoes the greying that device work
// applied.
bool CTLNReaderTabDialog_BlackListDialog::FillGrid() {
    const CBlackListModel& m = ListModel();
    // The grid follows the model's size (a reader identified anew may have fewer columns).
    if (grid_->GetColumnCount() != static_cast<int>(m.Columns()) + 1) {
        BuildGrid();
    }
    grid_->SetRedraw(false);
    // The clearing pass is needed because the model's list can be shorter than the last one shown,
    // and old serials would otherwise remain in the grid.
    for (int r = 1; r < grid_->GetRowCount(); ++r) {
        for (int c = 1; c < grid_->GetColumnCount(); ++c) {
            grid_->SetItemText(r, c, QString());
        }
    }
    const auto& serials = m.Serials();
    for (std::size_t i = 0; i < serials.size(); ++i) {
        grid_->SetItemText(static_cast<int>(CBlackListModel::RowOf(i)),
                           static_cast<int>(CBlackListModel::ColumnOf(i)),
                           QString::number(serials[i]));
    }
    FitGridColumns(grid_);
    grid_->SetRedraw(true);
    // DisableControls greys the grid during device work; this fill is where it comes back.
    grid_->setEnabled(true);
    ApplyButtons();
    update();
    return true;
}

// Copies the model's seven flags straight onto the buttons, and has no rules of its own.
void CTLNReaderTabDialog_BlackListDialog::ApplyButtons() {
    const BlackListButtons& b = ListModel().Buttons();
    add_->setEnabled(b.add);
    delete_->setEnabled(b.del);
    read_->setEnabled(b.read);
    empty_->setEnabled(b.empty);
    load_->setEnabled(b.load);
    save_->setEnabled(b.save);
    write_->setEnabled(b.write);
}

void CTLNReaderTabDialog_BlackListDialog::DisableControls() {
    grid_->setEnabled(false);
    for (QPushButton* b : {add_, delete_, read_, empty_, load_, save_, write_}) {
        b->setEnabled(false);
    }
}

// Passing true restores the grid and the model's button states; passing false greys everything,
// the same as DisableControls.
void CTLNReaderTabDialog_BlackListDialog::EnableDeviceButtons(bool enable) {
    if (enable) {
        grid_->setEnabled(true);
        ApplyButtons();
    } else {
        DisableControls();
    }
}

// The message box goes over the window's box parent when the page sits in a window, and over the
// page itself otherwise.
void CTLNReaderTabDialog_BlackListDialog::ShowMessage(std::uint32_t id) {
    CTolvaneNewDialog* window = Window();
    uikit::MessageBox(window != nullptr ? window->BoxParent() : this, KeySystemResources(), id);
}

// An empty `what` marks the work as a Read exchange, and any other value marks it as a Write. The
// kind goes with the request to RunOnReader.
void CTLNReaderTabDialog_BlackListDialog::RunDeviceWork(
    CTolvaneNewDialog* window, std::function<void(CBlackListModel&, CProtocolManager&)> work,
    const QString& what) {
    // A write runs to its end when the window closes, and its own reads with it; only the
    // list's read after it (and a Read List, whose exchanges the close refuses) ends at its
    // next entry: nobody will see it.
    const CTolvaneNewDialog::Exchange kind =
        what.isEmpty() ? CTolvaneNewDialog::Exchange::Read : CTolvaneNewDialog::Exchange::Write;
    // When the window is already closing, the status text and greying are skipped.
    if (!window->IsClosing()) {
        status_->setText(Text(kIdsPleaseWait));
        DisableControls();
    }
    CBlackListModel* model = &ListModel();
    // The model's stop check asks the window whether to stop, so long model loops can end early
    // when the window asks them to.
    model->SetStopCheck([window] { return window->StopRequested(); });
    // The lambda runs on the command worker. It captures the model by pointer and the page by
    // `this`, and returns a continuation for the window to run afterwards.
    window->RunOnReader(
        [this, window, model, kind, what, work = std::move(work)](CProtocolManager& manager) {
            work(*model, manager);
            // ChangeCompleted is reported only for a Write exchange whose change the model says it
            // took whole.
            if (kind == CTolvaneNewDialog::Exchange::Write && model->ChangeTakenWhole()) {
                window->ChangeCompleted();
            }
            return CTolvaneNewDialog::Continuation([this, window, what] {
                // During a close the grid is not refilled, but the outcome is still said.
                if (window->IsClosing()) {
                    // Said as the window goes: the page stays grey under the outcome.
                    SayOutcome(what);
                    return;
                }
                FillGrid();
                status_->clear();
                SayOutcome(what);
            });
        },
        /*keepPages=*/true, kind);
}

// Says each finding of the last operation once. A failed read-back is folded into the first write,
// delete or empty message that has an "unread" form or covers it. A separate read-error box
// appears only when no earlier message covered it. If nothing was said and `what` names a change,
// the window is told it was carried out.
void CTLNReaderTabDialog_BlackListDialog::SayOutcome(const QString& what) {
    CBlackListModel& m = ListModel();
    bool said = false;
    if (m.ListChanged()) {
        ShowMessage(kIdsBlackListChanged);
        said = true;
    }
    // A write or delete not taken whose read-back failed too (a reader gone silent) is one
    // failure: one message says both.
    const bool readFailed = m.ReadFailed();
    bool readFailureSaid = false;
    // A non-zero stop entry means Write Whole List stopped at that entry. That entry and its
    // serial are named in one warning.
    if (const auto& stop = m.WholeListStopped(); stop.entry != 0) {
        // Write Whole List ended there: the one not taken, and those never sent.
        QString text =
            Text(readFailed ? kIdsBlackListEntryNotTakenUnread : kIdsBlackListEntryNotTaken)
                .arg(stop.entry)
                .arg(stop.serial);
        // NotWritten counts the stopped entry as well, so the rest is one fewer. For example,
        // NotWritten 4 gives "3 not sent".
        if (m.NotWritten() > 1) {
            text += QLatin1Char(' ') + Text(kIdsBlackListRestNotSent).arg(m.NotWritten() - 1);
        }
        Warn(text);
        said = true;
        readFailureSaid = readFailed;
    } else if (m.NotWritten() > 0) {
        Warn(Text(readFailed ? kIdsBlackListNotWrittenUnread : kIdsBlackListNotWritten)
                 .arg(m.NotWritten())
                 .arg(m.WriteAttempts()));
        said = true;
        readFailureSaid = readFailed;
    }
    if (m.NotDeleted() > 0) {
        Warn(Text(readFailed ? kIdsBlackListNotDeletedUnread : kIdsBlackListNotDeleted)
                 .arg(m.NotDeleted())
                 .arg(m.DeleteAttempts()));
        said = true;
        readFailureSaid = readFailed;
    }
    // The not-emptied warning always counts as covering a read failure, even when `readFailed` is
    // false.
    if (m.NotEmptied()) {
        Warn(Text(kIdsBlackListNotEmptied));
        said = true;
        readFailureSaid = true;
    }
    if (m.RemainingAfterEmpty() > 0) {
        Warn(Text(kIdsBlackListRemain).arg(m.RemainingAfterEmpty()));
        said = true;
    }
    if (readFailed && !readFailureSaid) {
        ShowMessage(kIdsErrorReadingDevice);
        said = true;
    }
    // The report is cleared, so the next operation starts with no findings left over.
    m.ClearReport();
    // The grid shows a write that went through; a closing window says so instead.
    if (!said && !what.isEmpty()) {
        if (CTolvaneNewDialog* window = Window()) {
            window->SayCarriedOutAtClose(what);
        }
    }
}

void CTLNReaderTabDialog_BlackListDialog::Warn(const QString& text) {
    CTolvaneNewDialog* window = Window();
    uikit::MessageBox(window != nullptr ? window->BoxParent() : this, text, uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Warning);
}

// Shows a wait cursor until `then` runs. The cursor is held through a shared_ptr, so copies of the
// callback share it, and it is released just before `then` starts.
void CTLNReaderTabDialog_BlackListDialog::WhenBusTakenWaiting(CTolvaneNewDialog* window,
                                                              const QString& what,
                                                              std::function<void()> then) {
    // The poll cycle may hold the token through a key probe of seconds: the wait cursor shows
    // the press was taken until the button's work can start.
    auto cursor = std::make_shared<uikit::CWaitCursor>();
    auto run = [cursor, then = std::move(then)]() mutable {
        cursor.reset();
        then();
    };
    if (what.isEmpty()) {
        // An empty `what` means the press changes nothing on the reader yet, so a plain token wait
        // is used.
        window->WhenBusTaken(std::move(run));
    } else {
        // The press asks for a change of the reader's list: a close that begins while it waits
        // carries it out, or says it was not sent.
        window->WhenBusTakenForChange(what, std::move(run));
    }
}

QString CTLNReaderTabDialog_BlackListDialog::Named(int id) const {
    return pluginsupport::CommandName(Button(id));
}

// Greys the page before waiting for the token, without a wait cursor. The read then runs as a Read
// exchange, because no name is given.
void CTLNReaderTabDialog_BlackListDialog::OnReadList() {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    status_->setText(Text(kIdsPleaseWait));
    DisableControls();
    window->WhenBusTaken([this, window] {
        RunDeviceWork(window,
                      [](CBlackListModel& m, CProtocolManager& manager) { m.ReadList(manager); });
    });
}

// In the check result, 0 means go on, ~0u means cancelled with nothing to say, and any other value
// is a message id to show. Every refusal path gives the bus back with ReleaseBus, because no
// device work will release it.
void CTLNReaderTabDialog_BlackListDialog::OnAddSerial() {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    // The press only opens the entry dialog: the serial typed there, with OK, asks for the
    // write, which then starts with the token the dialog ran under.
    WhenBusTakenWaiting(window, QString(), [this, window] {
        CBlackListModel& m = ListModel();
        std::uint32_t refusal = m.CheckAdd();
        std::uint32_t serial = 0;
        if (refusal == 0) {
            // The entry dialog opens while the bus token is held, so polling cannot start during
            // the typing.
            CBlackListEntryDialog dialog(this);
            if (dialog.DoModal() != uikit::IDOK || window->IsClosing()) {
                refusal = ~0u; // cancelled (a close closes the dialog as Cancel): nothing to say
            } else {
                // CheckSerial runs on the typed value before any write; the model decides which
                // serials to refuse.
                serial = dialog.serial;
                refusal = m.CheckSerial(serial);
            }
        }
        if (refusal != 0) {
            if (refusal != ~0u) {
                ShowMessage(refusal);
            }
            m.AfterAddOrDelete();
            ApplyButtons();
            window->ReleaseBus();
            return;
        }
        RunDeviceWork(
            window,
            [serial](CBlackListModel& model, CProtocolManager& manager) {
                model.AddSerial(manager, serial);
            },
            Named(black_list_page::kAdd));
    });
}

// The focused cell is captured at the press, so a click during the token wait does not change
// which entry gets deleted.
void CTLNReaderTabDialog_BlackListDialog::OnDeleteSerial() {
    const uikit::CCellID focus = grid_->GetFocusCell();
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    const QString what = Named(black_list_page::kDelete);
    WhenBusTakenWaiting(window, what, [this, window, focus, what] {
        CBlackListModel& m = ListModel();
        const BlackListDeleteChoice choice = m.ChooseDelete(focus.row, focus.col);
        // A position of 0 means nothing will be deleted. A message id of 0 in that case means the
        // refusal is silent.
        if (choice.position == 0) {
            if (choice.messageId != 0) {
                ShowMessage(choice.messageId);
            }
            m.AfterAddOrDelete();
            ApplyButtons();
            window->ReleaseBus();
            return;
        }
        RunDeviceWork(
            window,
            [position = choice.position](CBlackListModel& model, CProtocolManager& manager) {
                model.DeleteSerial(manager, position);
            },
            what);
    });
}

// The model's CheckEmpty can refuse before the reader is touched. The refusal path restores the
// state with AfterEmpty and releases the bus.
void CTLNReaderTabDialog_BlackListDialog::OnEmptyList() {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    const QString what = Named(black_list_page::kEmpty);
    WhenBusTakenWaiting(window, what, [this, window, what] {
        CBlackListModel& m = ListModel();
        if (const std::uint32_t refusal = m.CheckEmpty(); refusal != 0) {
            ShowMessage(refusal);
            m.AfterEmpty();
            ApplyButtons();
            window->ReleaseBus();
            return;
        }
        RunDeviceWork(
            window,
            [](CBlackListModel& model, CProtocolManager& manager) { model.EmptyList(manager); },
            what);
    });
}

// Unlike Add, Delete and Empty, this press greys the page and shows "Please wait..." before the
// token arrives. There is no refusal step, so the work always runs.
void CTLNReaderTabDialog_BlackListDialog::OnWriteWholeList() {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    const QString what = Named(black_list_page::kWrite);
    status_->setText(Text(kIdsPleaseWait));
    DisableControls();
    WhenBusTakenWaiting(window, what, [this, window, what] {
        RunDeviceWork(
            window,
            [](CBlackListModel& model, CProtocolManager& manager) {
                model.WriteWholeList(manager);
            },
            what);
    });
}

// AfterSave and ApplyButtons run after the dialog whether the user cancelled, the save failed or
// it succeeded.
void CTLNReaderTabDialog_BlackListDialog::OnSaveList() {
    WithModel([this] {
        uikit::FileDialogRequest request;
        request.owner = this;
        request.title = Text(kIdsSaveFileAs);
        request.filter = Text(kIdsBlackListFilter);
        request.defaultExtension = QStringLiteral("txt");
        request.defaultName = QStringLiteral("BlackList");
        if (const auto path = uikit::GetSaveFileName(request)) {
            std::string error;
            // On failure the model fills `error`, and the text is shown inside the save-failed
            // warning.
            if (!ListModel().SaveFile(path->toStdString(), &error)) {
                uikit::MessageBox(this,
                                  Text(kIdsBlackListSaveFailed).arg(QString::fromStdString(error)),
                                  uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
            }
        }
        ListModel().AfterSave();
        ApplyButtons();
    });
}

// The file is chosen before WithModel, so no model access is held while the dialog is open.
// `maxBytes` caps how large a file can be chosen.
void CTLNReaderTabDialog_BlackListDialog::OnLoadList() {
    uikit::FileDialogRequest request;
    request.owner = this;
    request.title = Text(kIdsSelectFileToLoad);
    request.filter = Text(kIdsBlackListFilter);
    request.defaultExtension = QStringLiteral("txt");
    request.maxBytes = kMaxSettingsFileBytes;
    const auto path = uikit::GetOpenFileName(request);
    if (!path) {
        return;
    }
    // The std::string path goes to the model, and the QString copy is kept for the messages.
    WithModel([this, file = path->toStdString(), shown = *path] {
        const BlackListFileContent content = ListModel().LoadFile(file);
        switch (content.error) {
        case BlackListFileError::None:
            FillGrid();
            // A positive `leftOut` means the file held more serials than Capacity(). The message
            // gives both numbers, and the list the model kept is shown first.
            if (content.leftOut > 0) {
                uikit::MessageBox(
                    this,
                    Text(kIdsBlackListLeftOut).arg(content.leftOut).arg(ListModel().Capacity()),
                    uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
            }
            return;
        case BlackListFileError::CannotOpen:
            uikit::MessageBox(this, Text(kIdsBlackListCannotOpen).arg(shown), uikit::MsgButtons::Ok,
                              uikit::MsgIcon::Warning);
            return;
        case BlackListFileError::BadCount:
            uikit::MessageBox(this, Text(kIdsBlackListBadCount).arg(shown), uikit::MsgButtons::Ok,
                              uikit::MsgIcon::Warning);
            return;
        // BadSerial also reports `content.line`, the line in the file where the bad serial was
        // found.
        case BlackListFileError::BadSerial:
            uikit::MessageBox(this, Text(kIdsBlackListBadSerial).arg(content.line).arg(shown),
                              uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
            return;
        }
    });
}

} // namespace tolvane
