/*
 * Shows and edits the validator's coin channels: a grid of channel records under a grid of measure
 * headings, with tools to reset, copy and overlap-check channels, save and load them as CSV files,
 * and upload an NRX normalisation. ShowValues copies the model into shown_, and EnableControls
 * refills the grid from shown_.edited. Typed values stay in the grid until GridToChannels takes
 * them back, and CollectEdits hands them to the model for a write. Device work takes the window's
 * lock through WhenLocked, runs exchanges on the window's worker through RunOnWorker, and
 * continues on the page. busy_ is set for the whole time the page holds the lock, and
 * AbandonCommand clears it and gives the lock back.
 */
#include "ui/QV7ChannelsDialog.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "common/wait_dialog.h"
#include "model/ChannelFiles.h"
#include "model/ChannelsPageIds.h"
#include "model/ModelClass.h"
#include "model/PageTextIds.h"
#include "model/ValidatorTextIds.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "ui/ChannelGrid.h"
#include "ui/PageCommand.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7OverlappedChannelsDialog.h"
#include "ui/TypedRefusal.h"
#include "ui/ValidatorTexts.h"
#include "uikit/data_exchange.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

// Registers this page in the Channels slot, with factories that make its model and its widget; it
// is a namespace-scope object built at program start-up.
const CQV7PageRegistration
    kChannelsRegistration(PageSlot::Channels,
                          {[] { return std::make_unique<CChannelsModel>(); },
                           [](QWidget* parent) { return new CQV7_ChannelsDialog(parent); }});

// A channel number 1..62 shown right-aligned and changed only by its arrows, wrapping around.
class ChannelSpin : public QSpinBox {
public:
    explicit ChannelSpin(QWidget* parent) : QSpinBox(parent) {
        setRange(1, int(kCoinChannels));
        // With wrapping, stepping up from the top of the range goes to 1, and stepping down from 1
        // goes to the top.
        setWrapping(true);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lineEdit()->setReadOnly(true);
    }
};

// The file the user chose in an open (existing files only) or save (asking before it replaces
// one) dialog; nothing for Cancel.
std::optional<std::string> ChooseFile(QWidget* owner, uikit::FileDialogKind kind,
                                      std::uint32_t filterId, const char* extension) {
    uikit::FileDialogRequest request;
    request.owner = owner;
    request.filter = Text(filterId);
    request.defaultExtension = QString::fromLatin1(extension);
    request.confirmOverwrite = true;
    // An empty result from either file dialog means Cancel and becomes nullopt.
    const auto path = kind == uikit::FileDialogKind::Save ? uikit::GetSaveFileName(request)
                                                          : uikit::GetOpenFileName(request);
    if (!path) {
        return std::nullopt;
    }
    return path->toStdString();
}

} // namespace

CQV7_ChannelsDialog::CQV7_ChannelsDialog(QWidget* parent) : CQV7Page(parent) {
    Build();
    // Build must run first, because it creates the grids that are set up here.
    SetUpChannelGrid(*channelGrid_, int(kCoinChannels));
    for (int r = 1; r <= int(kCoinChannels); ++r) {
        // Column 0 numbers each row two characters wide, so row 5 reads " 5".
        channelGrid_->SetItemText(r, 0, QString::asprintf("%2u", unsigned(r)));
    }
    SetUpMeasureHeaderGrid(*headerGrid_, MeasureLetters());
    SizeChannelGrids(*channelGrid_, *headerGrid_, font(), BaseUnits());
    ValidatorResources().ApplyDialogTexts(this, kChannelsTemplate);
    // A longer caption of the overlap check moves the copy group into the room before the
    // version group.
    WidenToText(checkOverload_, {copyGroup_, sourceSpin_, copy_, targetSpin_});
    // The pass with false loads the member channel numbers into the three spins.
    UpdateData(false);
}

CQV7_ChannelsDialog::~CQV7_ChannelsDialog() = default;

void CQV7_ChannelsDialog::Build() {
    // Gives a control its id and places it by a rectangle in dialog units. The control comes back
    // with the type it was created with, so each member keeps its own type.
    const auto place = [this](auto* control, int id, const QRect& units) {
        uikit::SetControlId(control, id);
        PlaceControl(control, units);
        return control;
    };
    headerGrid_ =
        place(new uikit::CGridCtrl(this), channels_page::kHeaderGrid, QRect(24, 7, 470, 15));
    channelGrid_ =
        place(new uikit::CGridCtrl(this), channels_page::kChannelGrid, QRect(7, 21, 574, 213));
    resetChannelButton_ =
        place(new QPushButton(this), channels_page::kResetChannel, QRect(7, 241, 63, 23));
    // The number edit and its arrows are one control here.
    resetSpin_ =
        place(new ChannelSpin(this), channels_page::kResetChannelEdit, QRect(76, 245, 42, 13));
    resetAll_ = place(new QPushButton(this), channels_page::kResetAll, QRect(7, 268, 63, 23));
    checkOverload_ =
        place(new QPushButton(this), channels_page::kCheckOverload, QRect(76, 268, 63, 23));
    copyGroup_ = place(new QGroupBox(this), channels_page::kCopyGroup, QRect(144, 248, 157, 43));
    sourceSpin_ =
        place(new ChannelSpin(this), channels_page::kCopySourceEdit, QRect(148, 266, 41, 13));
    copy_ = place(new QPushButton(this), channels_page::kCopy, QRect(189, 262, 63, 23));
    targetSpin_ =
        place(new ChannelSpin(this), channels_page::kCopyTargetEdit, QRect(256, 266, 41, 13));
    versionGroup_ =
        place(new QGroupBox(this), channels_page::kVersionGroup, QRect(343, 241, 96, 50));
    versionExtText_ =
        place(new QLabel(this), channels_page::kVersionExtText, QRect(349, 253, 85, 13));
    versionText_ = place(new QLabel(this), channels_page::kVersionText, QRect(349, 273, 31, 13));
    uploadNrx_ = place(new QPushButton(this), channels_page::kUploadNrx, QRect(447, 241, 63, 23));
    saveChannels_ =
        place(new QPushButton(this), channels_page::kSaveChannels, QRect(447, 268, 63, 23));
    loadChannels_ =
        place(new QPushButton(this), channels_page::kLoadChannels, QRect(518, 268, 63, 23));
    // The group boxes lie behind the controls in them.
    copyGroup_->lower();
    versionGroup_->lower();
    SetTemplateSize(588, 294);

    connect(resetChannelButton_, &QPushButton::clicked, this, [this] { OnResetChannel(); });
    connect(resetAll_, &QPushButton::clicked, this, [this] { OnResetAll(); });
    connect(copy_, &QPushButton::clicked, this, [this] { OnCopyChannel(); });
    connect(checkOverload_, &QPushButton::clicked, this, [this] { OnCheckOverload(); });
    connect(saveChannels_, &QPushButton::clicked, this, [this] { OnSaveChannels(); });
    connect(loadChannels_, &QPushButton::clicked, this, [this] { OnLoadChannels(); });
    connect(uploadNrx_, &QPushButton::clicked, this, [this] { OnUploadNrx(); });
}

// Searches every descendant widget in turn; the first one with the id is returned, and nullptr
// when none has it.
QWidget* CQV7_ChannelsDialog::Control(int id) const {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (uikit::ControlId(w) == id) {
            return w;
        }
    }
    return nullptr;
}

// Each of the three channel numbers is kept between 1 and kCoinChannels. The button handlers carry
// on only when the pass with true succeeds.
void CQV7_ChannelsDialog::DoDataExchange(uikit::CDataExchange& dx) {
    const auto max = std::uint8_t(kCoinChannels);
    uikit::DDX_Text(dx, resetSpin_, resetChannel_, std::uint8_t{1}, max);
    uikit::DDX_Text(dx, sourceSpin_, copySource_, std::uint8_t{1}, max);
    uikit::DDX_Text(dx, targetSpin_, copyTarget_, std::uint8_t{1}, max);
}

bool CQV7_ChannelsDialog::Restricted() const {
    return Context().modelClass == kClassRestricted;
}

// The cast relies on the registration pairing this page with CChannelsModel. All four parts are
// copied, and the page is redrawn with its current enable state.
void CQV7_ChannelsDialog::ShowValues(const CQV7PageModel& values) {
    const auto& model = static_cast<const CChannelsModel&>(values);
    shown_.read = model.read;
    shown_.edited = model.edited;
    shown_.databaseVersion = model.databaseVersion;
    shown_.databaseVersionExt = model.databaseVersionExt;
    EnableControls(enabled_);
}

void CQV7_ChannelsDialog::ContextChanged() {
    // The window's settings change what may be edited, never a limit typed: the grid is taken
    // first, so the refill shows it again.
    if (enabled_) {
        GridToChannels();
    }
    EnableControls(enabled_);
}

// The one place that records enabled_ and redraws every part; handlers pass true to refill the
// grid from shown_.edited.
void CQV7_ChannelsDialog::EnableControls(bool enable) {
    enabled_ = enable;
    FillChannelGrid(enable);
    headerGrid_->setEnabled(enable);
    EnableButtons(enable);
    EnableCopyControls(enable);
    ShowDatabaseVersion(enable);
}

void CQV7_ChannelsDialog::FillChannelGrid(bool enable) {
    // Redrawing is held off while up to 62 rows are rewritten.
    channelGrid_->SetRedraw(false);
    channelGrid_->setEnabled(enable);
    // A disabled grid is not refilled and keeps what it last showed. filled_ becomes true only at
    // the first enabled fill, and GridToChannels depends on it.
    if (enable) {
        for (int r = 1; r <= int(kCoinChannels); ++r) {
            FillChannelRow(*channelGrid_, r, shown_.edited[std::size_t(r - 1)]);
        }
        filled_ = true;
    }
    ColourChannelRows(*channelGrid_, enable);
    // For a restricted model class every data cell is read-only; the loop starts at column 1, so
    // the channel number column is never touched.
    const bool readOnly = Restricted();
    for (int r = 1; r <= int(kCoinChannels); ++r) {
        for (int c = 1; c < kChannelGridColumns; ++c) {
            channelGrid_->SetItemReadOnly(r, c, readOnly);
        }
    }
    channelGrid_->SetRedraw(true);
}

void CQV7_ChannelsDialog::EnableButtons(bool enable) {
    // A restricted class may still check overlaps and upload an NRX file, but it may not reset,
    // save, load or choose the reset channel.
    const bool editing = enable && !Restricted();
    for (QWidget* w : std::initializer_list<QWidget*>{resetChannelButton_, resetAll_, saveChannels_,
                                                      loadChannels_, resetSpin_}) {
        w->setEnabled(editing);
    }
    checkOverload_->setEnabled(enable);
    uploadNrx_->setEnabled(enable);
}

void CQV7_ChannelsDialog::EnableCopyControls(bool enable) {
    // Copying is a change of the channels, so the copy controls are off for a restricted class as
    // well.
    const bool on = enable && !Restricted();
    for (QWidget* w :
         std::initializer_list<QWidget*>{copyGroup_, sourceSpin_, targetSpin_, copy_}) {
        w->setEnabled(on);
    }
}

void CQV7_ChannelsDialog::ShowDatabaseVersion(bool enable) {
    versionGroup_->setEnabled(enable);
    versionExtText_->setEnabled(enable);
    versionText_->setEnabled(enable);
    // Texts are rewritten only when the page is enabled, so disabled labels keep their last text.
    // The extended version is formatted with the context's base year.
    if (enable) {
        versionText_->setText(QString::fromStdString(DatabaseVersionText(shown_.databaseVersion)));
        versionExtText_->setText(QString::fromStdString(
            DatabaseVersionExtText(shown_.databaseVersionExt, Context().baseYear)));
    }
}

void CQV7_ChannelsDialog::GridToChannels() {
    // A grid that was never filled holds no channel.
    if (!filled_) {
        return;
    }
    // Any open cell edit is ended first, so its value is in the grid before the rows are read.
    channelGrid_->EndEditing();
    for (int r = 1; r <= int(kCoinChannels); ++r) {
        auto& record = shown_.edited[std::size_t(r - 1)];
        // Each row is rebuilt from the grid, with the record already stored for it passed in as
        // the starting point.
        record = ChannelRowRecord(*channelGrid_, r, record);
    }
}

bool CQV7_ChannelsDialog::CollectEdits(CQV7PageModel& model) {
    // Only the channels are written (the channel numbers beside the buttons are not). A value
    // typed beyond its range, its edit still open, is refused naming the page and the cell:
    // ending the edit would drop it and write the cell's old value without a word.
    const QString refusal = filled_ ? RefusedGridEdit(*channelGrid_) : QString();
    if (!refusal.isEmpty()) {
        const uikit::CCellID cell = channelGrid_->GetEditingCell();
        QString field = GridFieldName(*channelGrid_, cell.row, cell.col);
        // Columns 1 to 20 are measure cells, two to a measure letter: column 5 gives letter index
        // (5-1)/2 = 2.
        if (cell.col >= 1 && cell.col <= 20) {
            // "Ch 5, A Inf": the measure is named above the grid.
            field = QStringLiteral("%1 %2, %3 %4")
                        .arg(channelGrid_->GetItemText(0, 0).trimmed(),
                             channelGrid_->GetItemText(cell.row, 0).trimmed(),
                             MeasureLetters().value((cell.col - 1) / 2).trimmed(),
                             channelGrid_->GetItemText(0, cell.col).trimmed());
        }
        SayRefusedAtWrite(this, PageSlot::Channels, field, refusal);
        return false;
    }
    GridToChannels();
    auto& m = static_cast<CChannelsModel&>(model);
    // Only the first kCoinChannels records go into the model, so entries after them in m.edited
    // keep their values.
    std::copy(shown_.edited.begin(), shown_.edited.begin() + kCoinChannels, m.edited.begin());
    return true;
}

void CQV7_ChannelsDialog::OnResetChannel() {
    // UpdateData(true) reads and checks the spin values first; a number out of range stops the
    // action before any channel changes.
    if (!UpdateData(true)) {
        return;
    }
    ResetChannel(shown_.edited, resetChannel_);
    FillChannelGrid(true);
}

void CQV7_ChannelsDialog::OnResetAll() {
    // The reset spin is checked here too, although this action does not use it.
    if (!UpdateData(true)) {
        return;
    }
    ResetAllChannels(shown_.edited);
    FillChannelGrid(true);
}

void CQV7_ChannelsDialog::OnCopyChannel() {
    // Both copy numbers must pass their range check before the copy is made.
    if (!UpdateData(true)) {
        return;
    }
    CopyChannel(shown_.edited, copySource_, copyTarget_);
    FillChannelGrid(true);
}

void CQV7_ChannelsDialog::OnCheckOverload() {
    // Pending grid edits are taken first, so the check sees what is typed.
    GridToChannels();
    CQV7_OverlappedChannelsDialog dialog(this);
    const bool none = CheckOverlaps(shown_.edited, [&dialog](std::uint8_t i, std::uint8_t j,
                                                             ChannelRecord& a, ChannelRecord& b) {
        dialog.SetChannels(i, a, j, b);
        if (dialog.DoModal() != uikit::IDOK) {
            return false;
        }
        a = dialog.Record(0);
        b = dialog.Record(1);
        return true;
    });
    if (none) {
        Tell(kIdsNoOverlap);
    }
    // The grid is refilled in every case, so records changed in the dialog appear in it.
    EnableControls(true);
}

void CQV7_ChannelsDialog::ShowChannel(std::uint8_t channel,
                                      const std::optional<ChannelRecord>& record) {
    // A record is accepted only for a channel from 1 to kChannelCount, and it replaces both the
    // read copy and the edited copy. The grid is refilled even when nothing was stored.
    if (record && channel >= 1 && channel <= kChannelCount) {
        shown_.read[channel - 1] = *record;
        shown_.edited[channel - 1] = *record;
    }
    EnableControls(true);
}

bool CQV7_ChannelsDialog::Ask(std::uint32_t question) {
    // True only when the user picks OK; any other answer gives false.
    return uikit::MessageBox(this, ValidatorResources(), question, uikit::MsgButtons::OkCancel) ==
           uikit::IDOK;
}

void CQV7_ChannelsDialog::Tell(std::uint32_t message) {
    uikit::MessageBox(this, ValidatorResources(), message);
}

bool CQV7_ChannelsDialog::CommandBusy() const {
    return busy_;
}

// Ends a command at any stage: it clears busy_, gives the lock back while a window is still there,
// and closes any wait dialog.
void CQV7_ChannelsDialog::AbandonCommand() {
    busy_ = false;
    if (CQV7MainDialog* window = Window()) {
        window->UnlockDevice(this);
    }
    wait_.reset();
}

template <class T>
void CQV7_ChannelsDialog::RunOnWorker(std::function<T()> exchange, std::function<void(T)> then,
                                      bool write) {
    // A step inside its exchange when the window closes (a normalisation takes seconds) ends
    // there; the steps after it are not started.
    Window()->RunLocked(
        [exchange = std::move(exchange), then = std::move(then)]() -> CQV7MainDialog::Continuation {
            T result = exchange();
            return [then, result] { then(result); };
        },
        write ? CQV7MainDialog::Exchange::Write : CQV7MainDialog::Exchange::Read);
}

void CQV7_ChannelsDialog::ReadChannelTypeThen(std::function<void(std::optional<std::uint8_t>)> then,
                                              QString change) {
    CQV7MainDialog* window = Window();
    if (window->IsClosing()) {
        return;
    }
    // busy_ is set before the lock is even asked for, so a second save or load is refused while
    // this one waits.
    busy_ = true;
    const bool write = !change.isEmpty();
    window->WhenLocked(
        this,
        [this, window, write, then = std::move(then)] {
            // The session is read only once the lock is held.
            const std::uint8_t session = window->Link().Session();
            const std::uint8_t modelClass = Context().modelClass;
            RunOnWorker<std::optional<std::uint8_t>>(
                [session, modelClass] { return ReadChannelType(session, modelClass); },
                [this, window, then](std::optional<std::uint8_t> type) {
                    // The lock is given back and busy_ cleared before then runs.
                    window->UnlockDevice(this);
                    busy_ = false;
                    then(type);
                },
                write);
        },
        std::move(change));
}

void CQV7_ChannelsDialog::OnSaveChannels() {
    if (Window() == nullptr || busy_) {
        return;
    }
    // The grid is taken before the file dialog, so the file holds what the grid shows.
    GridToChannels();
    const auto path = ChooseFile(this, uikit::FileDialogKind::Save, kIdsChannelsFilter, "csv");
    if (!path) {
        return;
    }
    // The file the user chose is written also when the window closes meanwhile.
    ReadChannelTypeThen(
        [this, file = *path](std::optional<std::uint8_t> type) {
            // SaveChannelFile returns 0 on success; any other value is a text id that is shown to
            // the user.
            if (const std::uint32_t message = SaveChannelFile(file, shown_.edited, type)) {
                Tell(message);
            }
        },
        CommandName(saveChannels_));
}

void CQV7_ChannelsDialog::OnLoadChannels() {
    if (Window() == nullptr || busy_) {
        return;
    }
    const auto path = ChooseFile(this, uikit::FileDialogKind::Open, kIdsChannelsFilter, "csv");
    if (!path) {
        return;
    }
    // Loaded into the page only: a close drops it, with its questions.
    ReadChannelTypeThen([this, file = *path](std::optional<std::uint8_t> type) {
        // Without the channel type the file is never read.
        if (!type) {
            Tell(kIdsErrorExecuting);
            return;
        }
        const ChannelFileUi ui{[this](std::uint32_t q) { return Ask(q); },
                               [this](std::uint32_t m) { Tell(m); }};
        // LoadChannelFile asks and tells through ui. An empty result leaves the page as it was.
        const auto loaded = LoadChannelFile(file, *type, shown_.edited, ui);
        if (!loaded) {
            return;
        }
        // The reference channels 63 and 64 are never taken from a file.
        std::copy(loaded->begin(), loaded->begin() + kCoinChannels, shown_.edited.begin());
        FillChannelGrid(true);
    });
}

void CQV7_ChannelsDialog::OnUploadNrx() {
    CQV7MainDialog* window = Window();
    if (window == nullptr || busy_) {
        return;
    }
    // Sent to another validator than the one the window's values are for only when the user
    // says.
    if (!window->MayWriteToUnitOnLine()) {
        return;
    }
    const auto path = ChooseFile(this, uikit::FileDialogKind::Open, kIdsNrxFilter, "nrx");
    if (!path) {
        return;
    }
    wait_ = std::make_unique<pantegra::CWaitDialog>(
        ValidatorResources().DialogText(kChannelsWaitTemplate, kChannelsWaitText),
        ValidatorResources().DialogText(kChannelsWaitTemplate, 0));
    // The wait dialog covers reading the file. Each early return below closes it, and
    // AbandonCommand closes it once the upload ends.
    wait_->ShowNow();
    const std::uint8_t modelClass = Context().modelClass;
    std::uint32_t message = 0;
    // ReadNrxFile fills message when it returns no image.
    const auto image = ReadNrxFile(*path, modelClass, message);
    if (!image) {
        Tell(message);
        wait_.reset();
        return;
    }
    // No other command of the window while the device normalises: the lock is this page's
    // until the upload is over.
    if (window->IsClosing()) {
        wait_.reset();
        return;
    }
    // busy_ is set only after the file is read and the close check has passed.
    busy_ = true;
    // A change the user confirmed by choosing the file: a close that begins while it waits for
    // the device carries out its first step, or says by this name that nothing was sent.
    window->WhenLocked(
        this,
        [this, window, modelClass, image = *image] {
            UploadNrx(window->Link().Session(), modelClass, image);
        },
        CommandName(uploadNrx_));
}

// Runs in two worker steps, both write exchanges. The first reads the channel type. Between them,
// on the page, the user may be asked; the second then sends the normalisation.
void CQV7_ChannelsDialog::UploadNrx(std::uint8_t session, std::uint8_t modelClass,
                                    const NrxImage& image) {
    CQV7MainDialog* window = Window();
    const QString name = CommandName(uploadNrx_);
    RunOnWorker<std::optional<std::uint8_t>>(
        [session, modelClass] { return ReadChannelType(session, modelClass); },
        [this, window, session, image, name](std::optional<std::uint8_t> type) {
            // The close stops the upload between its steps: no question over a window that
            // goes (nor a send after one answered while it began), and the user hears that
            // nothing of it was sent.
            const auto stoppedByClose = [this, window, name] {
                if (!window->IsClosing()) {
                    return false;
                }
                uikit::MessageBox(
                    window->BoxParent(this),
                    pluginsupport::SupportString(pluginsupport::SupportText::ChangeNotCarriedOut)
                        .arg(name),
                    uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
                AbandonCommand();
                return true;
            };
            if (stoppedByClose()) {
                return;
            }
            if (!type) {
                FinishUpload(kIdsErrorExecuting);
                return;
            }
            // If the channel type differs from the file's, the user is asked; Cancel ends quietly
            // with message 0.
            if (*type != image.channelType && !Ask(kIdsOtherChannelType)) {
                FinishUpload(0);
                return;
            }
            if (stoppedByClose()) {
                return;
            }
            // Asked after the last question: the validator may have been swapped meanwhile.
            const std::shared_ptr<CUnitGuard> unit = window->NewUnitGuard();
            RunOnWorker<std::uint32_t>(
                [window, session, image, unit] {
                    // A result of 0 is success, and only then does the window count a completed
                    // change.
                    const std::uint32_t result = SendNormalisation(session, image, unit.get());
                    if (result == 0) {
                        window->ChangeCompleted();
                    }
                    return result;
                },
                [this, window, unit](std::uint32_t result) {
                    // A refused unit comes before everything else: the lock is given back first,
                    // and then the window reports the refusal.
                    if (unit->Refused()) {
                        AbandonCommand();
                        window->TellUnitRefused(*unit, this);
                        return;
                    }
                    if (window->IsClosing()) {
                        // Sent during the close: how it ended is said before the window goes.
                        FinishUpload(result == 0 ? kIdsCommandDone : result);
                        return;
                    }
                    if (result == 0) {
                        window->RefreshPages(); // this page holds the lock
                    }
                    FinishUpload(result);
                },
                /*write=*/true);
        },
        /*write=*/true);
}

void CQV7_ChannelsDialog::FinishUpload(std::uint32_t message) {
    // 0 means there is nothing to say; in either case the lock and busy_ are released.
    if (message != 0) {
        Tell(message);
    }
    AbandonCommand();
}

void CQV7_ChannelsDialog::changeEvent(QEvent* event) {
    uikit::CDialog::changeEvent(event);
    // The base class handles the event first. Grid sizes depend on the font, so a font change
    // sizes the grids again.
    if (event->type() == QEvent::FontChange) {
        SizeChannelGrids(*channelGrid_, *headerGrid_, font(), BaseUnits());
    }
}

void CQV7_ChannelsDialog::showEvent(QShowEvent* event) {
    // The grids are sized before the base class shows the page.
    SizeChannelGrids(*channelGrid_, *headerGrid_, font(), BaseUnits());
    uikit::CDialog::showEvent(event);
}

} // namespace qv4hd
