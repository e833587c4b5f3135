#include "ui/HJMainDialog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

#include <unistd.h>

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>

#include <pluginsupport/SxGroupBox.h>

#include "files/AuditExport.h"
#include "files/AuditReport.h"
#include "files/RawDump.h"
#include "model/AuditImage.h"
#include "model/Config.h"
#include "model/PollCycle.h"
#include "platform/user_name.h"
#include "pluginsupport_ui/CommandName.h"
#include "pluginsupport_ui/PingDisplay.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "ui/CfgDialog.h"
#include "ui/GridCtrlDblClick.h"
#include "ui/PathDialog.h"
#include "ui/TallivonTexts.h"
#include "uikit/dialog_units.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/report_open.h"
#include "uikit/resources.h"
#include "uikit/status_panes.h"

namespace tallivon {

// The worker's results, handed to the window's thread; dropped once the window is closing.
class KeyStatusLink : public IKeyStatusSink {
public:
    KeyStatusLink(CHJMainDialog& window, uikit::CUiBridge bridge)
        : window_(window), bridge_(std::move(bridge)) {}
    void KeyAnswered(const HJKeyInfo& info) override {
        bridge_.Post([w = &window_, info] { w->ApplyKeyAnswered(info); });
    }
    void KeyLost() override {
        bridge_.Post([w = &window_] { w->ApplyKeyLost(); });
    }

private:
    CHJMainDialog& window_;
    uikit::CUiBridge bridge_;
};

struct CHJMainDialog::DownloadResult {
    AuditDownload download;
    AuditParseResult parsed;
};

namespace {

constexpr int kGridColumnWidth = 150;
constexpr int kProgressPixels = 24;
constexpr int kProgressMinimumPixels = 9;
constexpr int kGridRowHeight = 20;

struct GroupLook {
    int id;
    QColor colour;
};
constexpr int kGroupCount = 4;
const GroupLook kGroups[kGroupCount] = {{kIdSerialGroup, QColor(0, 0, 255)},
                                        {kIdOperatorGroup, QColor(98, 98, 255)},
                                        {kIdKeyCodeGroup, QColor(176, 176, 255)},
                                        {kIdAuditGroup, QColor(52, 200, 2)}};

void Message(QWidget* owner, std::uint32_t id) {
    uikit::MessageBox(owner, TallivonResources(), id);
}

std::uint64_t NumberOf(const QString& text) {
    bool ok = false;
    const std::uint64_t n = text.trimmed().toULongLong(&ok);
    return ok ? n : 0;
}

// Every frame of the write went to the key asked for, and the key confirmed it.
bool TookWhole(const KeyWrite& write) {
    return write.key.status == KeyCheck::Status::Asked && write.outcome == WriteOutcome::Confirmed;
}

template <class T> int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareAuditCells(const uikit::CGridCell& a, const uikit::CGridCell& b) {
    const QString& text = a.GetText();
    if (text.contains(QLatin1Char('-')) || text.contains(QLatin1Char(':'))) {
        const auto* ra = dynamic_cast<const CGridCellDblClick*>(&a);
        const auto* rb = dynamic_cast<const CGridCellDblClick*>(&b);
        if (ra == nullptr || rb == nullptr || ra->record == nullptr || rb->record == nullptr) {
            return 0;
        }
        return Order(AuditLocalMoment(ra->record->auditDate),
                     AuditLocalMoment(rb->record->auditDate));
    }
    return Order(NumberOf(a.GetText()), NumberOf(b.GetText()));
}

void ShowAuditReport(void* window, int row, int /*col*/) {
    static_cast<CHJMainDialog*>(window)->ShowAuditReport(row);
}

CHJMainDialog::CHJMainDialog(std::unique_ptr<CKeyLink> link) : link_(std::move(link)) {
    openReport = [this](const std::string& path) {
        uikit::OpenWrittenReport(this, QString::fromStdString(path));
    };
    BuildControls();
    std::vector<uikit::StatusPane> wanted{
        {Text(kIdsPaneType), 150}, {Text(kIdsPaneDate), 100}, {Text(kIdsPaneConnection), 0}};
    statusBar_ = uikit::CreatePaneStatusBar(this, wanted, panes_);
    SetStatusBar(statusBar_);
    SetUpGrid();
    TallivonResources().ApplyDialogTexts(this, kMainDialog);
    SetTemplateSize(330, 262);
    FitAboveStatusBar();
}

void CHJMainDialog::FitAboveStatusBar() {
    // The template's controls fill its client area; the status bar goes below them, not over
    // them, whatever the font makes of the dialog units.
    const QSize client = uikit::MapDialogSize(BaseUnits(), TemplateSize());
    setFixedSize(client.width(), client.height() + statusBar_->sizeHint().height());
}

void CHJMainDialog::changeEvent(QEvent* event) {
    uikit::CMdiChild::changeEvent(event);
    if (event->type() == QEvent::FontChange && statusBar_ != nullptr) {
        FitAboveStatusBar();
    }
}

void CHJMainDialog::ShowProgress(const QString& text) {
    // The large font shrinks until the text fits its place beside Write Settings.
    QFont font = progress_->font();
    for (int pixels = kProgressPixels; pixels >= kProgressMinimumPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= progress_->width()) {
            break;
        }
    }
    progress_->setFont(font);
    progress_->setText(text);
}

CHJMainDialog::~CHJMainDialog() {
    // First: the workers use the link and post to this window. The port closed with them
    // (EndLine).
    EndWorkers();
    FreeAuditRecords();
    link_.reset();
}

void CHJMainDialog::BuildControls() {
    auto place = [this](QWidget* w, int id, const QRect& at) {
        uikit::SetControlId(w, id);
        PlaceControl(w, at);
        return w;
    };
    const QRect groupAt[kGroupCount] = {
        {7, 7, 100, 30}, {114, 7, 100, 30}, {221, 7, 100, 30}, {7, 62, 314, 170}};
    for (int i = 0; i < kGroupCount; ++i) {
        auto* box = new CSxGroupBox(this);
        place(box, kGroups[i].id, groupAt[i]);
        const CSxGroupBox::FontDescription font{QStringLiteral("Arial"), 90, 700, false};
        box->SetFont(&font);
        box->SetLineWidth(2);
        box->SetFrameStyle(CSxGroupBox::kDefaultFrameStyle);
        box->SetFrameColor(kGroups[i].colour);
        box->SetHighlightColor(kGroups[i].colour);
        box->SetCaptionColor(kGroups[i].colour);
        // The resource module sets the texts of known widget kinds only; the caption is ours.
        box->SetText(
            TallivonResources().DialogText(kMainDialog, static_cast<std::uint32_t>(kGroups[i].id)),
            false);
        if (i == 0) {
            serialGroup_ = box;
        }
    }
    serial_ = new QLineEdit(this);
    place(serial_, kIdSerial, {13, 19, 88, 12});
    operator_ = new QLineEdit(this);
    place(operator_, kIdOperatorCode, {120, 19, 88, 12});
    operator_->installEventFilter(this);
    connect(operator_, &QLineEdit::textEdited, this, [this] { operatorEdited_ = true; });
    keyCode_ = new QLineEdit(this);
    place(keyCode_, kIdKeyCode, {227, 19, 88, 12});

    progress_ = new QLabel(this);
    progress_->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setFamilies({QStringLiteral("KervFont"), QStringLiteral("Arial")});
    font.setPixelSize(kProgressPixels);
    font.setWeight(QFont::ExtraBold);
    progress_->setFont(font);
    place(progress_, kIdProgress, {7, 40, 210, 18}); // left of Write Settings

    grid_ = new CGridCtrlDblClick(this);
    place(grid_, kIdAuditGrid, {13, 74, 228, 150});

    struct ButtonEntry {
        int id;
        QRect at;
        void (CHJMainDialog::*handler)();
    };
    const ButtonEntry buttons[] = {
        {kIdWriteSettings, {221, 40, 100, 16}, &CHJMainDialog::OnWriteSettings},
        {kIdDownloadAudit, {248, 74, 66, 18}, &CHJMainDialog::OnDownloadAudit},
        {kIdResetKey, {248, 98, 66, 18}, &CHJMainDialog::OnResetKey},
        {kIdExportAudit, {248, 122, 66, 18}, &CHJMainDialog::OnExportAudit},
        {kIdExportAll, {248, 146, 66, 18}, &CHJMainDialog::OnExportAll},
        {kIdOk, {150, 238, 50, 16}, &CHJMainDialog::CloseWindow},
        {kIdConfiguration, {7, 238, 66, 16}, &CHJMainDialog::OnConfiguration},
        {kIdCancel, {264, 238, 57, 16}, &CHJMainDialog::CloseWindow},
    };
    for (const ButtonEntry& b : buttons) {
        auto* button = new QPushButton(this);
        place(button, b.id, b.at);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
    }
    Button(kIdOk)->hide();
    Button(kIdOk)->setEnabled(false);
}

void CHJMainDialog::SetUpGrid() {
    grid_->userData = this;
    grid_->callback = &tallivon::ShowAuditReport;
    grid_->SetColumnCount(3);
    grid_->SetRowCount(1);
    grid_->SetFixedRowCount(1);
    grid_->SetEditable(false);
    grid_->SetListMode(true);
    grid_->SetDefaultBkColour(kCellBack);
    grid_->SetCompareFunction(&CompareAuditCells);
    grid_->SetHeaderSort(true);
    const std::uint32_t headers[] = {kIdsGridDate, kIdsGridMachineSerial, kIdsGridSerial};
    for (int c = 0; c < 3; ++c) {
        grid_->SetColumnWidth(c, kGridColumnWidth);
        grid_->SetItemText(0, c, Text(headers[c]));
    }
    grid_->SetRowHeight(0, kGridRowHeight);
}

CSxGroupBox* CHJMainDialog::Group(int id) const {
    return dynamic_cast<CSxGroupBox*>(uikit::FindControl(this, id));
}

QPushButton* CHJMainDialog::Button(int id) const {
    return qobject_cast<QPushButton*>(uikit::FindControl(this, id));
}

void CHJMainDialog::DoDataExchange(uikit::CDataExchange& dx) {
    uikit::DDX_Text(dx, serial_, serialField_, 0u, 4294967295u);
    uikit::DDX_Text(dx, operator_, operatorField_, 0u, 65535u);
    uikit::DDX_Text(dx, keyCode_, keyCodeField_, 0u, 255u);
}

void CHJMainDialog::BeforeShow() {
    // A user who never confirmed the settings sees the operator code plainly.
    maskCodes_ = tallivonSettings.PwdFields != 0;
    revealed_ = !maskCodes_;
    MaskOperatorCode(!revealed_);
    DisableAll();
    Group(kIdKeyCodeGroup)->hide();
    keyCode_->hide();
    setWindowTitle(Text(kIdsCaption));
}

void CHJMainDialog::OnShown() {
    StartOnWorker();
}

void CHJMainDialog::OnClosing(bool writing) {
    // A write in flight, or a confirmed erase still waiting for the key, ends before the window
    // goes; meanwhile nothing can be started, and the window says why it is still there (greyed
    // controls alone look like a hung window).
    DisableAll();
    Button(kIdCancel)->setEnabled(false);
    if (writing) {
        statusBar_->showMessage(
            pluginsupport::SupportString(pluginsupport::SupportText::ClosingAfterChange));
    }
}

void CHJMainDialog::StopExchanges() {
    link_->RefuseExchanges();
}

void CHJMainDialog::EndLine() {
    link_->ClosePort();
}

void CHJMainDialog::StartOnWorker() {
    if (!BeginCommand()) {
        return;
    }
    panes_[kPaneType]->setText(Text(kIdsPortPane).arg(int{Start().portIndex} + 1));
    RunCommand(
        [this]() -> Continuation {
            const std::optional<HJKeyInfo> info = link_->ReadKeyInfo();
            return [this, info] {
                if (!info) {
                    ShowKeyStatus(false);
                    Message(HostFrame(), kIdsErrorReading);
                    // The window goes once this command is over; its destruction releases the port
                    // and gives the connection back.
                    QTimer::singleShot(0, this, [this] { CloseWindow(); });
                    return;
                }
                key_ = *info;
                keyRead_ = true;
                ShowKeyStatus(true);
                statusLink_ = std::make_unique<KeyStatusLink>(*this, Bridge());
                cycle_ = std::make_unique<CPollCycle>(*link_, BusToken(), *statusLink_);
                StartPolling([cycle = cycle_.get()] { return cycle->RunOnce(); });
            };
        },
        Exchange::Read);
}

void CHJMainDialog::ShowKeyStatus(bool answered) {
    panes_[kPaneType]->setText(Text(kIdsPortPane).arg(int{Start().portIndex} + 1));
    if (answered) {
        panes_[kPaneDate]->setText(
            Text(kIdsDatePane).arg(key_.Day()).arg(key_.Month()).arg(key_.Year()));
    }
    pluginsupport::ShowPing(statusBar_, panes_[kPaneConnection], answered,
                            {Text(kIdsPingOk), Text(kIdsPingKo)});
}

void CHJMainDialog::ApplyKeyAnswered(const HJKeyInfo& info) {
    if (CommandRunning() || IsClosing()) {
        return; // a command started after this read; the next poll shows the key again
    }
    if (info.serialNumber != key_.serialNumber) {
        // Another key in the reader: shown as such, its operator code masked until its own is
        // typed (the code typed for the key before does not reveal this one's).
        revealed_ = false;
        controlsEnabled_ = false;
    }
    key_ = info;
    ShowKeyStatus(true);
    if (!controlsEnabled_) {
        // Once: the polls while a question is open find the controls taken care of.
        controlsEnabled_ = true;
        OfferDeviceRead([this] {
            EnableAll();
            PagesShowDevice();
        });
    }
}

void CHJMainDialog::ApplyKeyLost() {
    ShowKeyStatus(false);
    DeviceLost();
}

void CHJMainDialog::ShowDeviceLost() {
    if (CommandRunning() || IsClosing()) {
        return;
    }
    DisableAll();
    controlsEnabled_ = false;
}

void CHJMainDialog::KeepEditsAsTyped() {
    // The key's values shown, the operator code as typed (and as masked) for Write Settings.
    const QString typed = operator_->text();
    const bool edited = operatorEdited_;
    const bool revealed = revealed_;
    EnableAll();
    operator_->setText(typed);
    operatorEdited_ = edited;
    revealed_ = revealed;
    MaskOperatorCode(!revealed_);
}

bool CHJMainDialog::HoldsUnwrittenEdits() const {
    return operatorShown_ && operator_->text() != *operatorShown_;
}

void CHJMainDialog::RememberShownValues() {
    operatorShown_ = operator_->text();
}

QString CHJMainDialog::UnitOnLine() const {
    return keyRead_ ? QString::number(key_.serialNumber) : QString();
}

void CHJMainDialog::MaskOperatorCode(bool masked) {
    operator_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void CHJMainDialog::ShowKeyFields(bool on) {
    if (on) {
        serialField_ = key_.serialNumber;
        operatorField_ = key_.operatorCode;
        keyCodeField_ = key_.keyCode;
    }
    serialGroup_->setEnabled(false);
    serial_->setEnabled(false);
    Group(kIdOperatorGroup)->setEnabled(on);
    operator_->setEnabled(on);
    Button(kIdWriteSettings)->setEnabled(on);
    Group(kIdKeyCodeGroup)->setEnabled(false);
    keyCode_->setEnabled(false);
}

void CHJMainDialog::EnableAuditControls(bool on) {
    for (const int id : {kIdDownloadAudit, kIdResetKey}) {
        Button(id)->setEnabled(on);
    }
    Group(kIdAuditGroup)->setEnabled(on);
    const bool any = !records_.empty();
    Button(kIdExportAudit)->setEnabled(on && any);
    Button(kIdExportAll)->setEnabled(on && any);
    if (any) {
        FillGrid();
    } else {
        grid_->SetRowCount(1);
    }
    grid_->setEnabled(on && any);
}

void CHJMainDialog::FillGrid() {
    grid_->SetRedraw(false);
    grid_->SetRowCount(static_cast<int>(records_.size()) + 1);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const HJAuditRecord& r = *records_[i];
        const AuditDate& d = r.auditDate;
        const QString texts[3] = {
            QString::asprintf("%2d-%02d-%4d  %2d:%02d:%02d", d[kDay], d[kMonth], 2000 + d[kYear],
                              d[kHour], d[kMinute], d[kSecond]),
            QString::number(r.machineSerial), QString::number(r.serialNumber)};
        grid_->SetRowHeight(row, kGridRowHeight);
        for (int c = 0; c < 3; ++c) {
            auto* cell = grid_->SetCellType<CGridCellDblClick>(row, c);
            cell->SetText(texts[c]);
            cell->record = &r;
            cell->SetData(reinterpret_cast<std::uintptr_t>(&r));
        }
    }
    grid_->SetRedraw(true);
}

void CHJMainDialog::EnableAll() {
    ShowKeyFields(true);
    EnableAuditControls(true);
    Button(kIdCancel)->setEnabled(true);
    Button(kIdConfiguration)->setEnabled(true);
    UpdateData(false);
    if (!revealed_) {
        operator_->setText(QStringLiteral("0"));
        MaskOperatorCode(true);
        operatorEdited_ = false;
    }
}

void CHJMainDialog::DisableAll() {
    ShowKeyFields(false);
    EnableAuditControls(false);
    // Cancel stays usable while the key is away or a command runs: the window can always be
    // closed (a read is stopped, a write carried out and said first).
    Button(kIdCancel)->setEnabled(!IsClosing());
    Button(kIdConfiguration)->setEnabled(false);
}

bool CHJMainDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == operator_ && event->type() == QEvent::FocusOut) {
        OnOperatorCodeKillFocus();
    }
    return uikit::CMdiChild::eventFilter(watched, event);
}

void CHJMainDialog::OnOperatorCodeKillFocus() {
    if (!maskCodes_) {
        return; // shown plainly all along
    }
    bool ok = false;
    const unsigned typed = operator_->text().trimmed().toUInt(&ok);
    revealed_ = ok && typed == key_.operatorCode;
    MaskOperatorCode(!revealed_);
}

bool CHJMainDialog::BeginCommand() {
    return !IsClosing() && !CommandRunning() && BusToken().TryTake();
}

void CHJMainDialog::HoldForCommand() {
    // Grey until the command has ended and the next poll has shown the key; Cancel stays usable.
    // No poll result brings the controls back meanwhile.
    DisableAll();
    SetCommandHeld(true);
}

void CHJMainDialog::OnWriteSettings() {
    if (IsClosing() || CommandRunning()) {
        return; // its buttons are grey: a click queued before they greyed
    }
    // A code typed for another key than the one shown now goes to this one only when the
    // user says so; No keeps it for the next write.
    if (!MayWriteToUnitOnLine()) {
        return;
    }
    if (!UpdateData(true)) {
        // A field out of range was refused where it was typed: nothing is written.
        return;
    }
    // What the user asked to write, as the window showed it at the click. A code masked since
    // the key showed it and not typed over is the key's own.
    HJKeyInfo settings;
    settings.serialNumber = serialField_;
    settings.operatorCode = !revealed_ && !operatorEdited_
                                ? key_.operatorCode
                                : static_cast<std::uint16_t>(operatorField_ & 0xFFFF);
    settings.keyDate = key_.keyDate;
    settings.keyCode = static_cast<std::uint8_t>(keyCodeField_);
    // For the key the window shows: written only while that key is in the reader.
    const std::uint32_t asked = serialField_;
    HoldForCommand();
    // Its turn comes once the poll cycle has given the key up; a close meanwhile carries the
    // write out first, or says it was not sent.
    WhenBusTakenForChange(Button(kIdWriteSettings)->text(), [this, settings, asked] {
        SetCommandHeld(false);
        RunCommand(
            [this, settings, asked]() -> Continuation {
                const KeyWrite write = link_->WriteKeySettings(asked, settings);
                if (TookWhole(write)) {
                    ChangeCompleted(); // a stop of the host's exit meanwhile did not cut it short
                }
                return [this, asked, write] {
                    // Sent without a confirmation, the settings may be on the key all the same.
                    SayKeyWrite(
                        kIdWriteSettings, asked, write,
                        {kIdsSettingsChanged, kIdsSettingsNotConfirmed, kIdsSettingsNotChanged});
                    if (TookWhole(write)) {
                        PagesShowDevice(); // the code typed is the key's now
                    }
                    controlsEnabled_ = false; // the next poll shows the key's new values
                };
            },
            Exchange::Write);
    });
}

void CHJMainDialog::FreeAuditRecords() {
    // The grid's cells point at the records: it is emptied first.
    if (grid_ != nullptr) {
        grid_->SetRowCount(1);
    }
    records_.clear();
}

void CHJMainDialog::OnDownloadAudit() {
    if (IsClosing() || CommandRunning()) {
        return; // its buttons are grey: a click queued before they greyed
    }
    UpdateData(true);
    const std::uint32_t asked = serialField_; // the key the window shows
    HoldForCommand();
    // The grid keeps what it shows until the key has answered: a key that is away has not
    // emptied it. Its turn comes once the poll cycle has given the key up; a close meanwhile
    // drops it (nothing on the key changes).
    ShowProgress(Text(kIdsDownloading));
    WhenBusTaken([this, asked] {
        SetCommandHeld(false);
        Download(asked);
    });
}

void CHJMainDialog::Download(std::uint32_t asked) {
    const uikit::CUiBridge bridge = Bridge();
    RunCommand(
        [this, bridge, asked]() -> Continuation {
            auto result = std::make_shared<DownloadResult>();
            result->download = link_->DownloadAuditImage(asked);
            const std::vector<std::uint8_t>& image = result->download.image;
            if (result->download.status == AuditDownload::Status::Read) {
                bridge.Post([this] { ShowProgress(Text(kIdsParsing)); });
                result->parsed = ParseAuditImage(image.data(), image.size());
            }
            return [this, result, asked] {
                progress_->clear();
                const QString command = pluginsupport::CommandName(Button(kIdDownloadAudit));
                switch (result->download.status) {
                case AuditDownload::Status::NoAnswer:
                    Message(this, kIdsKeyNotAnswering);
                    controlsEnabled_ = false; // back with the next poll that finds the key
                    return;
                case AuditDownload::Status::OtherKey:
                    uikit::MessageBox(this,
                                      Text(kIdsOtherKeyNotRead)
                                          .arg(command, QString::number(asked),
                                               QString::number(result->download.key.serialNumber)));
                    controlsEnabled_ = false; // the next poll shows the key that is there
                    return;
                case AuditDownload::Status::KeyLeft:
                    uikit::MessageBox(
                        this, Text(kIdsKeyLeftDuringDownload).arg(command, QString::number(asked)));
                    controlsEnabled_ = false;
                    return;
                case AuditDownload::Status::Failed:
                    // A download that broke off part way keeps the audits shown before it:
                    // only a completed download replaces them.
                    Message(this, kIdsDownloadFailed);
                    controlsEnabled_ = false;
                    return;
                case AuditDownload::Status::Empty:
                    FreeAuditRecords();
                    auditKey_ = result->download.key;
                    ShowAuditOwner();
                    Message(this, kIdsNoAuditData);
                    break;
                case AuditDownload::Status::Read:
                    FreeAuditRecords();
                    auditKey_ = result->download.key;
                    ShowAuditOwner();
                    for (const HJAuditRecord& r : result->parsed.records) {
                        records_.push_back(std::make_unique<HJAuditRecord>(r));
                    }
                    if (result->parsed.corrupt) {
                        Message(this, kIdsCorruptBlocks);
                        SaveRawDump(result->download.image);
                    }
                    break;
                }
                if (IsClosing()) {
                    return; // closed while a message or the dump's dialog was up: stays grey
                }
                EnableAll();
            };
        },
        Exchange::Read);
}

void CHJMainDialog::SaveRawDump(const std::vector<std::uint8_t>& image) {
    uikit::FileDialogRequest request;
    request.owner = this;
    request.title = Text(kIdsSaveFileAs);
    request.filter = Text(kIdsDumpFilter);
    request.defaultExtension = QStringLiteral("txt");
    request.defaultName =
        QString::fromStdString(ProposedDumpName(AuditKey().serialNumber, std::time(nullptr)));
    request.confirmOverwrite = true;
    const std::optional<QString> path = uikit::GetSaveFileName(request);
    if (!path) {
        return;
    }
    if (!WriteRawDump(path->toStdString(), image.data(), image.size())) {
        uikit::MessageBox(this, Text(kIdsDumpNotWritten).arg(*path));
    }
}

void CHJMainDialog::OnResetKey() {
    // For the key the window shows as the user asks: erased only while that key is in the
    // reader, whatever key the window shows once the question is answered.
    const std::uint32_t asked = serialField_;
    if (uikit::MessageBox(this, TallivonResources(), kIdsEraseQuestion,
                          uikit::MsgButtons::OkCancel) != uikit::IDOK) {
        return;
    }
    if (IsClosing()) {
        return;
    }
    // The user has confirmed: the erase waits its turn behind a poll cycle or a command that
    // holds the key, instead of being dropped while the user believes the key erased, also by
    // a close meanwhile. The controls stay grey meanwhile and no poll result brings them back.
    // Cancel stays usable: a close asked meanwhile carries the erase out first, then goes (a
    // click on a disabled Cancel would be lost, and the window left open).
    UpdateData(true);
    HoldForCommand();
    WhenBusTakenForChange(Button(kIdResetKey)->text(), [this, asked] {
        SetCommandHeld(false);
        RunCommand(
            [this, asked]() -> Continuation {
                const KeyWrite write = link_->EraseAuditData(asked);
                if (TookWhole(write)) {
                    ChangeCompleted(); // a stop of the host's exit meanwhile did not cut it short
                }
                return [this, asked, write] {
                    // A command that went out without a confirmation may have been carried out
                    // all the same: only one never sent, or refused, left the audits in place.
                    SayKeyWrite(kIdResetKey, asked, write,
                                {kIdsErased, kIdsEraseNotConfirmed, kIdsEraseFailed});
                    controlsEnabled_ = false;
                };
            },
            Exchange::Write);
    });
}

void CHJMainDialog::SayKeyWrite(int button, std::uint32_t asked, const KeyWrite& write,
                                const WriteTexts& texts) {
    const QString command = pluginsupport::CommandName(Button(button));
    const QString askedKey = QString::number(asked);
    const QString found = QString::number(write.key.found.serialNumber);
    const bool nothingSent = write.outcome == WriteOutcome::NotSent;
    if (write.key.status == KeyCheck::Status::Other) {
        uikit::MessageBox(this, Text(nothingSent ? kIdsOtherKeyNotWritten : kIdsKeyLeftDuringWrite)
                                    .arg(command, askedKey, found));
        return;
    }
    if (write.key.status == KeyCheck::Status::NoAnswer && nothingSent) {
        uikit::MessageBox(this, Text(kIdsNoKeyNotWritten).arg(command, askedKey));
        return;
    }
    // The frames went to the key asked for (it may have fallen silent after one went out).
    Message(this, write.outcome == WriteOutcome::Confirmed     ? texts.confirmed
                  : write.outcome == WriteOutcome::Unconfirmed ? texts.unconfirmed
                                                               : texts.notDone);
}

const HJKeyInfo& CHJMainDialog::AuditKey() const {
    return auditKey_ ? *auditKey_ : key_;
}

void CHJMainDialog::ShowAuditOwner() {
    if (auditKey_) {
        Group(kIdAuditGroup)
            ->SetText(Text(kIdsAuditDataOfKey).arg(QString::number(auditKey_->serialNumber)));
    }
}

void CHJMainDialog::OnExportAudit() {
    ExportToChosenFolder(false, grid_->GetFocusCell().row);
}

void CHJMainDialog::OnExportAll() {
    ExportToChosenFolder(true, 0);
}

void CHJMainDialog::ExportToChosenFolder(bool all, int row) {
    CPathDialog chooser(this, Text(kIdsSelectDirectory), Text(kIdsSelectDirectoryText),
                        QString::fromStdString(tallivonSettings.DownloadPath));
    if (!all && row < 1) {
        Message(this, kIdsSelectAudit);
        return;
    }
    if (chooser.DoModal() != uikit::IDOK) {
        return;
    }
    const QString folder = chooser.GetPathName();
    EnsureFolderExists(this, folder);

    std::vector<const HJAuditRecord*> chosen;
    if (all) {
        for (const auto& r : records_) {
            chosen.push_back(r.get());
        }
    } else if (const auto* cell = dynamic_cast<const CGridCellDblClick*>(grid_->GetCell(row, 0));
               cell != nullptr && cell->record != nullptr) {
        // The row's own record: the rows may have been sorted.
        chosen.push_back(cell->record);
    }
    AuditExportContext context;
    // The key the audits were collected by, whatever key is in the reader now.
    const HJKeyInfo& collector = AuditKey();
    context.keySerial = collector.serialNumber;
    context.keyDay = collector.Day();
    context.keyMonth = collector.Month();
    context.keyYear = collector.Year();
    context.extendedEva = tallivonSettings.ExtendedEVA != 0;
    context.currencyFile = currencyFile;
    context.userName = platform::LoginName();
    context.auditReportName = TextUtf8(kIdsAuditReportName);
    context.productName = TextUtf8(kIdsProductName);
    const std::string target = folder.toStdString();
    AuditExportNames names;
    // Every record is tried, whatever an earlier one met: each file that could not be written
    // is named with why, so that no audit is taken for exported (and erased) unsaid.
    QStringList failed;
    for (const HJAuditRecord* record : chosen) {
        errno = 0;
        std::string path;
        if (!ExportAuditRecord(*record, context, target, &path, &names)) {
            const int error = errno;
            QString what = QString::fromStdString(path);
            if (error != 0) {
                what += (chosen.size() == 1 ? QStringLiteral("\n\n") : QStringLiteral(": ")) +
                        QString::fromLocal8Bit(std::strerror(error));
            }
            failed.push_back(what);
        }
    }
    if (failed.isEmpty()) {
        Message(this, kIdsEvaGenerated);
    } else if (chosen.size() == 1) {
        uikit::MessageBox(this, Text(kIdsEvaNotWritten).arg(failed.front()));
    } else {
        uikit::MessageBox(this,
                          Text(kIdsEvaSomeNotWritten)
                              .arg(QString::number(failed.size()), QString::number(chosen.size()),
                                   failed.join(QStringLiteral("\n"))));
    }
}

void CHJMainDialog::ShowAuditReport(int row) {
    const auto* cell = dynamic_cast<const CGridCellDblClick*>(grid_->GetCell(row, 0));
    if (row < 1 || cell == nullptr || cell->record == nullptr) {
        return;
    }
    const AuditReportOutcome outcome =
        WriteAuditReport(reportTemplate, *cell->record, AuditKey().serialNumber,
                         [](std::uint32_t id) { return TextUtf8(id); });
    switch (outcome.status) {
    case AuditReportOutcome::Status::TemplateMissing:
        Message(this, kIdsReportTemplateMissing);
        return;
    case AuditReportOutcome::Status::WriteFailed:
        uikit::MessageBox(this,
                          Text(kIdsReportNotWritten).arg(QString::fromStdString(outcome.path)));
        return;
    case AuditReportOutcome::Status::Written:
        if (openReport) {
            openReport(outcome.path);
        }
        return;
    }
}

void CHJMainDialog::OnConfiguration() {
    CCfgDialog settings(this);
    settings.DoModal();
}

} // namespace tallivon
