/*
 * Builds and runs the detail dialog of the audit page: coin, note, cash and key grids with their
 * totals, reset dates and reset buttons, and EVA and HTML exports of the figures. The constructor
 * creates every control under an id and looks controls up by id afterwards. Its first show starts
 * a read on a worker, which takes the window's bus token between poll cycles and posts its outcome
 * back through bridge_ to fill the grids and enable the controls. A reset goes through the
 * window's change path on a shared copy of the figures, and that copy replaces the shown figures
 * only when it was read back whole. busy_ keeps a second operation and OK or Cancel from starting,
 * and figuresRead_ decides whether figures are shown and whether exports and resets are offered.
 */
#include "ui/AuditDetailDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <memory>
#include <utility>

#include <pluginsupport/SxGroupBox.h>

#include "common/version_info.h"
#include "files/AuditExport.h"
#include "files/AuditReport.h"
#include "model/Config.h"
#include "model/KeySystemTextIds.h"
#include "platform/user_name.h"
#include "pluginsupport_ui/CommandName.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "ui/PluginSettings.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/color_controls.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/report_open.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

// A group box under `id`, captioned with the template's dialog text for that same id, so the
// caption follows the id passed.
CSxGroupBox* Box(QWidget* parent, int id) {
    auto* box = WithId(new CSxGroupBox(parent), id);
    box->SetText(
        KeySystemResources().DialogText(kAuditDetailTemplate, static_cast<std::uint32_t>(id)),
        false);
    return box;
}

// Amount fields are right-aligned and display-only; DateEdit sets its own fields back to left
// alignment.
QLineEdit* ReadOnlyEdit(QWidget* parent, int id) {
    auto* edit = WithId(new QLineEdit(parent), id);
    uikit::SetDisplayOnly(edit);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Starting widths of the four columns, in the order of the headers MakeGrid writes (number, value,
// count, total); ShowValues fits the columns again once values are filled.
constexpr int kCoinWidths[4] = {25, 50, 30, 55};
constexpr int kNoteWidths[4] = {25, 54, 26, 55};
constexpr int kLineWidths[4] = {25, 50, 30, 55};

// Every control EnableControls switches ("Back" is not among them).
constexpr int kSwitched[] = {audit_detail::kCoinGrid,
                             audit_detail::kNoteGrid,
                             audit_detail::kCashGrid,
                             audit_detail::kKeyGrid,
                             audit_detail::kCoinTotal,
                             audit_detail::kNoteTotal,
                             audit_detail::kCashTotal,
                             audit_detail::kKeyTotal,
                             audit_detail::kGrandTotal,
                             audit_detail::kCoinTotalCaption,
                             audit_detail::kNoteTotalCaption,
                             audit_detail::kCashTotalCaption,
                             audit_detail::kKeyTotalCaption,
                             audit_detail::kGrandTotalCaption,
                             audit_detail::kCoinResetDate,
                             audit_detail::kResetCoins,
                             audit_detail::kNoteResetDate,
                             audit_detail::kResetNotes,
                             audit_detail::kProductResetDate,
                             audit_detail::kResetProducts,
                             audit_detail::kProductResetCaption,
                             audit_detail::kEvaDts,
                             audit_detail::kHtml,
                             audit_detail::kIncomeByValuesBox,
                             audit_detail::kCoinBox,
                             audit_detail::kNotesBox,
                             audit_detail::kIncomeByProductsBox,
                             audit_detail::kCashBox,
                             audit_detail::kKeyBox};

// What offers the figures read (the exports) or acts on them (the resets): offered only while
// the dialog holds a complete read.
constexpr int kNeedFigures[] = {audit_detail::kEvaDts, audit_detail::kHtml,
                                audit_detail::kResetCoins, audit_detail::kResetNotes,
                                audit_detail::kResetProducts};

} // namespace

CTLNReaderTabDialog_AuditDialog_DetailDialog::CTLNReaderTabDialog_AuditDialog_DetailDialog(
    const AuditDetailHandOver& handOver, CTolvaneNewDialog& window, QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard), model_(handOver), window_(window),
      bridge_(this) {
    // The window keeps a stop that joins this dialog's worker; the handle it returns is dropped
    // first in the destructor.
    workerStop_ = window_.AddDialogWorker([this] { worker_.Join(); });
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    layout->addLayout(boxes, 1);

    // A caption label in column 0 and a read-only amount field in column 1 of `row`.
    auto totalRow = [](QWidget* parent, QGridLayout* grid, int row, int caption, int edit) {
        grid->addWidget(WithId(new QLabel(parent), caption), row, 0);
        grid->addWidget(ReadOnlyEdit(parent, edit), row, 1);
    };
    // Date field and reset button of one grid box; the product reset shares one row for cash and
    // key and is built separately below.
    auto resetRow = [this](QWidget* parent, QGridLayout* grid, int row, int date, int button) {
        grid->addWidget(DateEdit(parent, date), row, 0);
        grid->addWidget(WithId(new QPushButton(parent), button), row, 1);
    };

    // A frame with its grid and its total below (and, for coins and notes, the reset).
    struct GridBox {
        int box, grid, rows;
        // Bound to one of the namespace width tables, which outlive every use of the struct.
        const int (&widths)[4];
        int totalCaption, total, date, reset;
    };
    // The grid spans both columns of row 0, the total goes on row 1, and only when `reset` is
    // non-zero the date and reset button go on row 2; cash and key pass 0 for both.
    auto gridBox = [&](QWidget* parent, const GridBox& g) {
        CSxGroupBox* box = Box(parent, g.box);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(6, 16, 6, 6);
        grid->addWidget(MakeGrid(g.grid, g.rows, g.widths), 0, 0, 1, 2);
        totalRow(box, grid, 1, g.totalCaption, g.total);
        if (g.reset != 0) {
            resetRow(box, grid, 2, g.date, g.reset);
        }
        return box;
    };

    CSxGroupBox* values = Box(this, audit_detail::kIncomeByValuesBox);
    auto* valuesLayout = new QHBoxLayout(values);
    valuesLayout->setContentsMargins(6, 16, 6, 6);
    // One header row plus one row per coin, so row r holds coin r.
    valuesLayout->addWidget(
        gridBox(values, {audit_detail::kCoinBox, audit_detail::kCoinGrid, kCoinCount + 1,
                         kCoinWidths, audit_detail::kCoinTotalCaption, audit_detail::kCoinTotal,
                         audit_detail::kCoinResetDate, audit_detail::kResetCoins}));
    valuesLayout->addWidget(
        gridBox(values, {audit_detail::kNotesBox, audit_detail::kNoteGrid, kNoteCount + 1,
                         kNoteWidths, audit_detail::kNoteTotalCaption, audit_detail::kNoteTotal,
                         audit_detail::kNoteResetDate, audit_detail::kResetNotes}));

    // One row per price line plus the header: a reader with 10 price lines gets 11 rows in both
    // the cash and the key grid.
    const int lines = static_cast<int>(model_.PriceLineCount()) + 1;
    CSxGroupBox* products = Box(this, audit_detail::kIncomeByProductsBox);
    auto* productsLayout = new QGridLayout(products);
    productsLayout->setContentsMargins(6, 16, 6, 6);
    CSxGroupBox* cash =
        gridBox(products, {audit_detail::kCashBox, audit_detail::kCashGrid, lines, kLineWidths,
                           audit_detail::kCashTotalCaption, audit_detail::kCashTotal, 0, 0});
    CSxGroupBox* key =
        gridBox(products, {audit_detail::kKeyBox, audit_detail::kKeyGrid, lines, kLineWidths,
                           audit_detail::kKeyTotalCaption, audit_detail::kKeyTotal, 0, 0});
    productsLayout->addWidget(cash, 0, 0);
    productsLayout->addWidget(key, 0, 1);
    totalRow(products, productsLayout, 1, audit_detail::kGrandTotalCaption,
             audit_detail::kGrandTotal);
    // One reset caption, date and button on row 2 serve the cash and key grids together.
    productsLayout->addWidget(WithId(new QLabel(products), audit_detail::kProductResetCaption), 2,
                              0);
    auto* productReset = new QHBoxLayout;
    productReset->addWidget(DateEdit(products, audit_detail::kProductResetDate));
    productReset->addWidget(WithId(new QPushButton(products), audit_detail::kResetProducts));
    productsLayout->addLayout(productReset, 2, 1);

    boxes->addWidget(values);
    boxes->addWidget(products);

    auto* buttons = new QHBoxLayout;
    auto* eva = WithId(new QPushButton(this), audit_detail::kEvaDts);
    auto* html = WithId(new QPushButton(this), audit_detail::kHtml);
    // Ids 1 and 2 are OK and Back; OK is created so that its id exists but stays hidden, leaving
    // Back (reject) as the dialog's way out.
    auto* ok = WithId(new QPushButton(this), 1);
    auto* back = WithId(new QPushButton(this), 2);
    ok->hide();
    buttons->addWidget(eva);
    buttons->addWidget(html);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(back);
    layout->addLayout(buttons);
    // Runs once every control carries its id, so the template's texts can reach all of them.
    KeySystemResources().ApplyDialogTexts(this, kAuditDetailTemplate);
    setWindowTitle(KeySystemResources().DialogText(kAuditDetailTemplate, 0));

    connect(ok, &QPushButton::clicked, this, &uikit::CDialog::accept);
    connect(back, &QPushButton::clicked, this, &uikit::CDialog::reject);
    // The reset buttons are found again by id; each lambda passes which figures to reset, and that
    // value indexes kButtons in OnReset.
    connect(qobject_cast<QPushButton*>(uikit::FindControl(this, audit_detail::kResetCoins)),
            &QPushButton::clicked, this, [this] { OnReset(DetailReset::Coins); });
    connect(qobject_cast<QPushButton*>(uikit::FindControl(this, audit_detail::kResetNotes)),
            &QPushButton::clicked, this, [this] { OnReset(DetailReset::Notes); });
    connect(qobject_cast<QPushButton*>(uikit::FindControl(this, audit_detail::kResetProducts)),
            &QPushButton::clicked, this, [this] { OnReset(DetailReset::Products); });
    connect(eva, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_AuditDialog_DetailDialog::OnEvaDts);
    connect(html, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_AuditDialog_DetailDialog::OnHtml);
    resize(1000, 640);
}

CTLNReaderTabDialog_AuditDialog_DetailDialog::~CTLNReaderTabDialog_AuditDialog_DetailDialog() {
    // Taken back first: a close of the window that is stopping the worker right now ends that.
    workerStop_.Reset();
    // The worker's completion captures `this`, so the bridge is detached before the join and
    // before the dialog's members go.
    bridge_.Detach();
    // Blocks until a read still running has finished; its token wait gives up after at most 30
    // seconds.
    worker_.Join();
}

// A read-only grid with four columns, a fixed header row and a fixed number column, on a pale
// yellow background with 20-pixel rows.
uikit::CGridCtrl* CTLNReaderTabDialog_AuditDialog_DetailDialog::MakeGrid(int id, int rows,
                                                                         const int (&widths)[4]) {
    auto* grid = WithId(new uikit::CGridCtrl(this), id);
    grid->SetEditable(false);
    grid->SetRowCount(rows);
    grid->SetColumnCount(4);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetDefaultBkColour(QColor(255, 255, 224));
    for (int r = 0; r < rows; ++r) {
        grid->SetRowHeight(r, 20);
    }
    for (int c = 0; c < 4; ++c) {
        grid->SetColumnWidth(c, widths[c]);
    }
    const std::uint32_t headers[] = {kIdsGridNumber, kIdsDetailGridValue, kIdsGridCount,
                                     kIdsGridTotal};
    for (int c = 0; c < 4; ++c) {
        grid->SetItemText(0, c, Text(headers[c]));
    }
    for (int r = 1; r < rows; ++r) {
        // Two-digit row numbers: row 1 shows "01", row 12 shows "12".
        grid->SetItemText(r, 0, QString::asprintf("%02d", r));
    }
    return grid;
}

QLineEdit* CTLNReaderTabDialog_AuditDialog_DetailDialog::DateEdit(QWidget* parent, int id) {
    QLineEdit* edit = ReadOnlyEdit(parent, id);
    edit->setAlignment(Qt::AlignLeft);
    // At least as wide as the reset date text of a value-initialised date, plus 12 pixels, so that
    // a date shown later is not cut.
    edit->setMinimumWidth(
        fontMetrics().horizontalAdvance(QString::fromStdString(ResetDateText({}))) + 12);
    return edit;
}

uikit::CGridCtrl* CTLNReaderTabDialog_AuditDialog_DetailDialog::Grid(int id) const {
    // Null when no control has this id or it is not a grid.
    return qobject_cast<uikit::CGridCtrl*>(uikit::FindControl(this, id));
}

QString CTLNReaderTabDialog_AuditDialog_DetailDialog::FieldText(int id) const {
    auto* edit = qobject_cast<QLineEdit*>(uikit::FindControl(this, id));
    // Empty when no line edit has this id.
    return edit != nullptr ? edit->text() : QString();
}

void CTLNReaderTabDialog_AuditDialog_DetailDialog::ShowValues() {
    // After a failed read the model holds no figures: zeros and an empty date would read as
    // the reader's, so nothing is shown.
    const bool shown = figuresRead_;
    // Rows are taken by value, so blanking them after a failed read leaves the model's figures
    // untouched.
    auto fill = [this, shown](int id, std::vector<DetailRow> rows) {
        if (!shown) {
            for (DetailRow& row : rows) {
                row = DetailRow{};
            }
        }
        uikit::CGridCtrl* grid = Grid(id);
        grid->SetRedraw(false);
        // Model row i goes to grid row i + 1 below the header, and rows past the grid's end are
        // dropped: 12 rows into an 11-row grid fill rows 1 to 10.
        for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) + 1 < grid->GetRowCount();
             ++i) {
            const int r = static_cast<int>(i) + 1;
            grid->SetItemText(r, 1, Q(rows[i].value));
            grid->SetItemText(r, 2, Q(rows[i].count));
            grid->SetItemText(r, 3, Q(rows[i].total));
            for (int c = 1; c < 4; ++c) {
                grid->SetItemFormat(r, c, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        FitGridColumns(grid);
        // Sums the fitted column widths so that the grid's minimum width shows every column
        // without a horizontal scroll bar.
        int width = 0;
        for (int c = 0; c < grid->GetColumnCount(); ++c) {
            width += grid->GetColumnWidth(c);
        }
        grid->setMinimumWidth(width + 24); // and the vertical scroll bar
        grid->SetRedraw(true);
    };
    // A missing field is skipped; without figures every field is emptied, not set to the model's
    // zero totals.
    auto set = [this, shown](int id, const std::string& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(uikit::FindControl(this, id))) {
            edit->setText(shown ? Q(text) : QString());
        }
    };
    fill(audit_detail::kCoinGrid, model_.CoinRows());
    fill(audit_detail::kNoteGrid, model_.NoteRows());
    fill(audit_detail::kCashGrid, model_.CashRows());
    fill(audit_detail::kKeyGrid, model_.KeyRows());
    set(audit_detail::kCoinTotal, model_.Money(model_.CoinTotal()));
    set(audit_detail::kNoteTotal, model_.Money(model_.NoteTotal()));
    set(audit_detail::kCashTotal, model_.Money(model_.CashTotal()));
    set(audit_detail::kKeyTotal, model_.Money(model_.KeyTotal()));
    set(audit_detail::kGrandTotal, model_.Money(model_.GrandTotal()));
    set(audit_detail::kCoinResetDate, ResetDateText(model_.coinResetDate));
    set(audit_detail::kNoteResetDate, ResetDateText(model_.noteResetDate));
    set(audit_detail::kProductResetDate, ResetDateText(model_.productResetDate));
}

// Controls listed in kNeedFigures also need figuresRead_: after a failed read EnableControls(true)
// turns the grids on but keeps the exports and resets off. Back is not switched, so the dialog
// stays closable.
void CTLNReaderTabDialog_AuditDialog_DetailDialog::EnableControls(bool enable) {
    for (int id : kSwitched) {
        if (QWidget* w = uikit::FindControl(this, id)) {
            const bool needsFigures = std::find(std::begin(kNeedFigures), std::end(kNeedFigures),
                                                id) != std::end(kNeedFigures);
            w->setEnabled(enable && (figuresRead_ || !needsFigures));
        }
    }
    update();
}

// Only the first show starts a read; showing the dialog again reads nothing anew.
void CTLNReaderTabDialog_AuditDialog_DetailDialog::showEvent(QShowEvent* event) {
    uikit::CDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        RunOnWorker([](CAuditDetailModel& m, CProtocolManager& manager) {
            return m.ReadFromDevice(manager);
        });
    }
}

// Ignored without figures, while another operation runs, or while the window closes.
void CTLNReaderTabDialog_AuditDialog_DetailDialog::OnReset(DetailReset which) {
    if (!figuresRead_ || busy_ || window_.IsClosing()) {
        return; // a closing window starts nothing, and this one goes with it
    }
    // busy_ is set before the change is queued, so exports, other resets and OK or Cancel wait
    // until EndReset clears it.
    busy_ = true;
    EnableControls(false);
    // A change of the reader the user asked for: it waits for the reader as the window's writes
    // do, so that a close of the window (which closes this one) carries it out or says it was
    // not sent, and its outcome is said whatever close comes. It runs on a copy of the figures,
    // which outlives this window; they are shown only once read back whole.
    static constexpr int kButtons[] = {audit_detail::kResetCoins, audit_detail::kResetNotes,
                                       audit_detail::kResetProducts};
    // The change's name, taken from the reset button that was pressed, is what the window and the
    // final message show.
    const QString what = pluginsupport::CommandName(
        qobject_cast<QPushButton*>(uikit::FindControl(this, kButtons[static_cast<int>(which)])));
    // A shared copy owned by the lambdas, so the reset can finish after this dialog has gone.
    auto figures = std::make_shared<CAuditDetailModel>(model_);
    // Lets the lambdas find out whether this dialog still exists when they run.
    const QPointer<CTLNReaderTabDialog_AuditDialog_DetailDialog> self(this);
    CTolvaneNewDialog* window = &window_;
    window_.WhenBusTakenForChange(what, [self, window, figures, which, what] {
        window->RunOnReader(
            [self, window, figures, which, what](CProtocolManager& manager) {
                // `read` tells whether the figures were read back whole after the reset; the copy
                // itself records whether the reader confirmed it.
                const bool read = figures->Reset(manager, which);
                // Only a confirmed reset counts as a completed change for the window.
                if (figures->ResetConfirmed()) {
                    window->ChangeCompleted();
                }
                // Captures only copies and the window, so it needs nothing of this dialog that may
                // have gone.
                return CTolvaneNewDialog::Continuation([self, window, figures, read, what] {
                    const bool confirmed = figures->ResetConfirmed();
                    // Also while the window closes: this window then goes once it is no
                    // longer busy.
                    if (!self.isNull()) {
                        self->EndReset(*figures, read);
                    }
                    // One word of how it ended; none for a plain success the window shows.
                    QWidget* over = window->BoxParent(self.data());
                    // Not read back and confirmed gives kIdsResetNotReadBack, neither read back
                    // nor confirmed gives kIdsResetUnanswered, read back but not confirmed gives
                    // kIdsResetNotConfirmed.
                    if (!confirmed || !read) {
                        const std::uint32_t id =
                            !read ? (confirmed ? kIdsResetNotReadBack : kIdsResetUnanswered)
                                  : kIdsResetNotConfirmed;
                        uikit::MessageBox(over, Text(id), uikit::MsgButtons::Ok,
                                          uikit::MsgIcon::Warning);
                    } else if (self.isNull() || window->IsClosing()) {
                        uikit::MessageBox(over, Text(kIdsChangeCarriedOut).arg(what),
                                          uikit::MsgButtons::Ok, uikit::MsgIcon::Information);
                    }
                });
            },
            /*keepPages=*/true, CTolvaneNewDialog::Exchange::Write);
    });
}

void CTLNReaderTabDialog_AuditDialog_DetailDialog::EndReset(const CAuditDetailModel& figures,
                                                            bool read) {
    busy_ = false;
    // Only figures read back whole replace those shown.
    if (read) {
        // The copy, read back whole after the reset, replaces the figures shown.
        model_ = figures;
        ShowValues();
    }
    EnableControls(true);
    // Counted for each operation that ends, reset or read alike.
    ++operationsDone_;
}

void CTLNReaderTabDialog_AuditDialog_DetailDialog::RunOnWorker(
    std::function<bool(CAuditDetailModel&, CProtocolManager&)> work) {
    // A call while busy is dropped without a message.
    if (busy_) {
        return;
    }
    busy_ = true;
    EnableControls(false);
    // The worker gets plain pointers to the model, the window's manager, token and window, and a
    // copy of the bridge; the dialog outlives it because the destructor joins it.
    CAuditDetailModel* model = &model_;
    CProtocolManager* manager = &window_.Manager();
    pluginsupport::CBusToken* token = &window_.BusToken();
    const pluginsupport::CDeviceWindow* window = &window_;
    const uikit::CUiBridge bridge = bridge_;
    const bool started =
        worker_.Run([this, model, manager, token, window, bridge, work = std::move(work)] {
            // The reads run between the poll cycle's: a key probe of a legacy reader changes the
            // port's time-outs, so it must not fall between two of these requests. A window that
            // closes meanwhile does not keep its close waiting.
            bool taken = false;
            // The worker gives up waiting for the token 30 seconds after it starts.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Tries the token in 100 ms slices so that a stop asked by the window is seen within
            // about 100 ms; a token that never comes free ends after about 300 tries with nothing
            // done.
            while (!(taken = token->TakeWithin(std::chrono::milliseconds(100))) &&
                   !window->StopRequested() && std::chrono::steady_clock::now() < giveUp) {
            }
            bool ok = false;
            // Without the token the work is not run and `ok` stays false, which shows as a failed
            // read.
            if (taken) {
                ok = work(*model, *manager);
                token->Release();
            }
            // The outcome is handed back through the bridge; only `ok` crosses, the rest is read
            // from this dialog there.
            bridge.Post([this, ok] {
                // Joins the worker before clearing busy_, so a new operation never starts while
                // the old one's thread is still held.
                worker_.Join();
                busy_ = false;
                // A reset ends with a read as well: either leaves the figures the read found, or
                // none.
                figuresRead_ = ok;
                // While the window closes no warning is shown, though the figures are still
                // cleared.
                if (!ok && !window_.IsClosing()) {
                    uikit::MessageBox(this, KeySystemResources(), kIdsDataMayBeCorrupted);
                }
                ShowValues();
                EnableControls(true);
                ++operationsDone_;
            });
        });
    // When the worker could not start, the dialog is freed again at once, with no message and
    // figuresRead_ unchanged.
    if (!started) {
        busy_ = false;
        EnableControls(true);
    }
}

// Everything the exports write besides the figures: identification, the extended EVA setting, this
// plug-in's versions, the login name, the current time and a text lookup.
AuditExportContext CTLNReaderTabDialog_AuditDialog_DetailDialog::ExportContext() const {
    AuditExportContext context;
    context.identification = identification_;
    context.extendedEva = tolvaneSettings.ExtendedEVA != 0;
    const pantegra::CVersionInfo versions; // this plug-in's own
    // A version that cannot be read becomes an empty string.
    context.fileVersion = versions.GetFileVersion().value_or("");
    context.productVersion = versions.GetProductVersion().value_or("");
    context.userName = platform::LoginName();
    context.moment = std::time(nullptr);
    // Texts are looked up by id through the key-system resources as the export asks for them.
    context.texts = [](std::uint32_t id) { return Text(id).toStdString(); };
    return context;
}

// Does nothing while busy or when no complete read is held.
void CTLNReaderTabDialog_AuditDialog_DetailDialog::OnEvaDts() {
    if (busy_ || !figuresRead_) {
        return; // nothing read to export
    }
    // One instant for the proposed name and the file's EA3 time.
    const AuditExportContext context = ExportContext();
    uikit::FileDialogRequest request;
    request.owner = this;
    request.title = Text(kIdsSaveFileAs);
    request.filter = QString::fromLatin1(kAuditEvaFilter);
    request.defaultExtension = QString::fromLatin1(kAuditEvaExtension);
    request.defaultName = QString::fromStdString(AuditEvaFileName(context));
    // The save dialog asks before overwriting an existing file.
    request.confirmOverwrite = true;
    const std::optional<QString> path = uikit::GetSaveFileName(request);
    // A cancelled save dialog ends here without a message.
    if (!path) {
        return;
    }
    // Written with the same context that proposed the name, so name and file carry one moment.
    const AuditEvaOutcome outcome =
        WriteAuditEvaFile(path->toStdString(), model_.Figures(), context);
    if (outcome.written) {
        uikit::MessageBox(this, KeySystemResources(), kIdsEvaGenerated);
    } else {
        // The refusal names the chosen path and the writer's error text.
        uikit::MessageBox(this, Text(kIdsEvaNotWritten).arg(*path, Q(outcome.error)));
    }
}

// Does nothing while busy or when no complete read is held.
void CTLNReaderTabDialog_AuditDialog_DetailDialog::OnHtml() {
    if (busy_ || !figuresRead_) {
        return; // nothing read to export
    }
    const IPluginSettings* settings = window_.PluginSettings();
    // Without plug-in settings the template path is empty and is passed on as it is.
    const std::string templatePath = settings != nullptr ? settings->ReportTemplatePath() : "";
    const ReportOutcome outcome = WriteAuditReport(templatePath, model_.Figures(), ExportContext());
    // Only a written report goes on to be opened; the other two outcomes show their message and
    // stop.
    switch (outcome.status) {
    case ReportOutcome::Status::TemplateMissing:
        uikit::MessageBox(this, Text(kIdsReportTemplateMissing));
        return;
    case ReportOutcome::Status::WriteFailed:
        uikit::MessageBox(this, Text(kIdsReportNotWritten).arg(Q(outcome.path), Q(outcome.error)));
        return;
    case ReportOutcome::Status::Written:
        break;
    }
    // Opens the written report with reportOpener_, showing kIdsReportNotOpened if that fails.
    uikit::OpenWrittenReport(this, Q(outcome.path), Text(kIdsReportNotOpened), reportOpener_);
}

// Ignored while a read or reset runs, so the dialog is never ended under an operation in flight.
void CTLNReaderTabDialog_AuditDialog_DetailDialog::OnOK() {
    if (!busy_) {
        EndDialog(uikit::IDOK);
    }
}

// Likewise ignored while busy.
void CTLNReaderTabDialog_AuditDialog_DetailDialog::OnCancel() {
    if (!busy_) {
        EndDialog(uikit::IDCANCEL);
    }
}

} // namespace tolvane
