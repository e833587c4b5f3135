#include "ui/MainDialog.h"

#include <chrono>

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>

#include "files/Tq3File.h"
#include "model/DeviceLink.h"
#include "model/PollCycle.h"
#include "pluginsupport/GridCellDouble.h"
#include "pluginsupport_ui/ChangeList.h"
#include "pluginsupport_ui/PingDisplay.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "ui/HexEdit.h"
#include "ui/MdbTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/status_panes.h"

namespace tq3mdb {

// The worker's results, handed to the window's thread. The bridge drops them once the window
// has started closing.
class PollLink : public IPollSink {
public:
    PollLink(CTQ3MDB_MainDialog& window, uikit::CUiBridge bridge)
        : window_(window), bridge_(std::move(bridge)) {}

    void PollFailed() override {
        bridge_.Post([w = &window_] { w->ApplyPollFailed(); });
    }
    void Identified(const std::optional<std::string>& code) override {
        bridge_.Post([w = &window_, code] { w->ApplyIdentity(code); });
    }
    void ReadStarting() override {
        bridge_.Post([w = &window_] { w->DisableControls(); });
    }
    void ConfigurationRead(const DeviceImage& image) override {
        bridge_.Post([w = &window_, image] { w->ApplyReadBack(image); });
    }
    void ReadFailed() override {
        bridge_.Post([w = &window_] { w->DisableControls(); });
    }

private:
    CTQ3MDB_MainDialog& window_;
    uikit::CUiBridge bridge_;
};

namespace {

constexpr int kPaneWidths[CTQ3MDB_MainDialog::kPaneCount] = {110, 80, 180, 0};
constexpr std::uint32_t kPaneTexts[CTQ3MDB_MainDialog::kPaneCount] = {
    kIdsPaneDevice, kIdsPaneRevision, kIdsPaneBlank, kIdsPanePing};
constexpr int kCoinRows = static_cast<int>(kCoinCount);

// " @ COM" and the port number right-aligned in three characters.
QString PortSuffix(std::uint8_t portIndex) {
    return QStringLiteral(" @ COM%1").arg(int{portIndex} + 1, 3);
}

uikit::FileDialogRequest Tq3Request(QWidget* owner) {
    uikit::FileDialogRequest request;
    request.owner = owner;
    request.filter = Text(kIdsFileFilter);
    request.defaultExtension = QStringLiteral("tq3");
    return request;
}

void Message(QWidget* owner, std::uint32_t id) {
    uikit::MessageBox(owner, MdbResources(), id);
}

} // namespace

CTQ3MDB_MainDialog::CTQ3MDB_MainDialog()
    : block_(DefaultConfiguration(0)), base_{block_.scalingFactor, block_.decimalPlaces} {
    BuildControls();
    CreateStatusBar();
    SetStatusBar(statusBar_);
    SetUpGrid();
    MdbResources().ApplyDialogTexts(this, kMainDialog);
    SetTemplateSize(300, 286);
    FitGroupTitles();
}

void CTQ3MDB_MainDialog::FitGroupTitles() {
    // A title wider than its group in the font in use is set a little smaller until it fits,
    // so it never runs into the frame.
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        QFont font = group->font();
        while (group->minimumSizeHint().width() > group->width() && font.pointSizeF() > 6) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            group->setFont(font);
        }
    }
}

CTQ3MDB_MainDialog::~CTQ3MDB_MainDialog() {
    EndWorkers();
    // An edit the grid ends while its widgets go calls back into nothing.
    for (int r = 1; r <= kCoinRows; ++r) {
        if (auto* cell =
                dynamic_cast<uikit::CGridCellCallback<CGridCellDouble>*>(grid_->GetCell(r, 1))) {
            cell->SetCallback(nullptr, nullptr);
        }
    }
    // The session ended with the workers (EndLine).
}

void CTQ3MDB_MainDialog::EndLine() {
    // A start that failed still holds its slot until the session is ended.
    if (sessionTried_.exchange(false)) {
        EndSession(session_.exchange(kNoSession));
    }
}

void CTQ3MDB_MainDialog::BuildControls() {
    auto group = [this](int id, const QRect& at) {
        auto* box = new QGroupBox(this);
        uikit::SetControlId(box, id);
        PlaceControl(box, at);
        return box;
    };
    auto place = [this](QWidget* w, int id, const QRect& at) {
        uikit::SetControlId(w, id);
        PlaceControl(w, at);
    };
    group(kIdSerialGroup, {7, 7, 93, 30})->setEnabled(false);
    serial_ = new QLineEdit(this);
    place(serial_, kIdSerial, {13, 19, 81, 12});
    serial_->setEnabled(false);
    group(kIdModeGroup, {9, 41, 93, 48});
    parallel_ = new QRadioButton(this);
    place(parallel_, kIdParallel, {17, 54, 73, 11});
    binary_ = new QRadioButton(this);
    place(binary_, kIdBinary, {17, 73, 73, 8});
    // The middle column takes the room up to the coin group, for "Currency code (ISO 4217)".
    group(kIdBaseGroup, {106, 7, 104, 30});
    baseValue_ = new QLineEdit(this);
    place(baseValue_, kIdBaseValue, {112, 19, 92, 12});
    group(kIdCurrencyGroup, {106, 41, 104, 48});
    currency_ = new CHexEdit(this);
    place(currency_, kIdCurrency, {112, 54, 92, 12});
    auto* hint = new QLabel(this);
    hint->setAlignment(Qt::AlignCenter);
    place(hint, kIdCurrencyHint, {112, 73, 92, 8});
    group(kIdCoinGroup, {214, 7, 79, 231});
    grid_ = new uikit::CGridCtrl(this);
    place(grid_, kIdGrid, {221, 18, 66, 212});

    struct ButtonEntry {
        int id;
        QRect at;
        void (CTQ3MDB_MainDialog::*handler)();
    };
    const ButtonEntry buttons[] = {
        {kIdSave, {7, 172, 63, 23}, &CTQ3MDB_MainDialog::OnSave},
        {kIdLoad, {7, 209, 63, 23}, &CTQ3MDB_MainDialog::OnLoad},
        {kIdDefaults, {7, 246, 63, 23}, &CTQ3MDB_MainDialog::OnDefaults},
        {kIdReRead, {81, 246, 63, 23}, &CTQ3MDB_MainDialog::OnReRead},
        {kIdWrite, {155, 246, 63, 23}, &CTQ3MDB_MainDialog::OnWrite},
        {kIdCancel, {229, 246, 63, 23}, &CTQ3MDB_MainDialog::CloseWindow},
    };
    for (const ButtonEntry& b : buttons) {
        auto* button = new QPushButton(this);
        place(button, b.id, b.at);
        connect(button, &QPushButton::clicked, this, b.handler);
    }
    Button(kIdWrite)->setDefault(true);
}

void CTQ3MDB_MainDialog::CreateStatusBar() {
    std::vector<uikit::StatusPane> panesWanted;
    for (int i = 0; i < kPaneCount; ++i) {
        panesWanted.push_back({Text(kPaneTexts[i]), kPaneWidths[i]});
    }
    statusBar_ = uikit::CreatePaneStatusBar(this, panesWanted, panes_);
}

void CTQ3MDB_MainDialog::SetUpGrid() {
    grid_->SetRowCount(kCoinRows + 1);
    grid_->SetColumnCount(2);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    grid_->SetEditable(true);
    grid_->SetListMode(false);
    grid_->EnableSelection(false);
    grid_->EnableTitleTips(false);
    grid_->SetColumnResize(false);
    grid_->SetDefaultBkColour(kCellBack);
    grid_->SetItemText(0, 0, Text(kIdsCoin));
    grid_->SetItemText(0, 1, Text(kIdsValue));
    grid_->SetColumnWidth(0, 40);
    grid_->SetColumnWidth(1, 55);
    for (int r = 0; r <= kCoinRows; ++r) {
        grid_->SetRowHeight(r, 20);
        if (r > 0) {
            grid_->SetItemText(r, 0, QStringLiteral("%1").arg(r, 3));
            auto* cell = grid_->SetCellType<uikit::CGridCellCallback<CGridCellDouble>>(r, 1);
            // The decimal comma too, as the base value takes it: a cell that refused it would
            // keep its old value without a word.
            cell->SetAcceptedCharacters(QString::fromLatin1(CGridCellDouble::kTokenCharacters) +
                                        QLatin1Char(','));
            cell->SetCallback(&CTQ3MDB_MainDialog::OnCoinEdited, this);
        }
    }
}

QPushButton* CTQ3MDB_MainDialog::Button(int id) const {
    return qobject_cast<QPushButton*>(uikit::FindControl(this, id));
}

void CTQ3MDB_MainDialog::BeforeShow() {
    setWindowTitle(Text(kIdsCaption));
    DisableControls();
}

void CTQ3MDB_MainDialog::OnShown() {
    StartSessionOnWorker();
}

void CTQ3MDB_MainDialog::StartSessionOnWorker() {
    BusToken().TryTake(); // nobody else uses the interface yet
    const std::uint8_t port = Start().portIndex;
    RunCommand(
        [this, port]() -> Continuation {
            std::uint8_t id = kNoSession;
            const bool started = StartSession(port, id);
            session_ = id;
            sessionTried_ = true;
            const std::optional<std::string> code =
                started ? ReadProductCode(id) : std::optional<std::string>{};
            return [this, started, code] {
                if (!started || !code) {
                    if (started) {
                        ApplyIdentity(code);
                    }
                    Message(HostFrame(), kIdsErrorConnecting);
                    // Its destruction ends the session and calls the release callback.
                    CloseWindow();
                    return;
                }
                ApplyIdentity(code);
                link_ = std::make_unique<PollLink>(*this, Bridge());
                cycle_ = std::make_unique<CPollCycle>(session_, BusToken(), *link_);
                StartPolling([cycle = cycle_.get()] { return cycle->RunOnce(); });
            };
        },
        Exchange::Read);
}

void CTQ3MDB_MainDialog::ApplyIdentity(const std::optional<std::string>& productCode) {
    if (productCode) {
        const QString code =
            QString::fromLatin1(productCode->data(), static_cast<qsizetype>(productCode->size()));
        panes_[kPaneDevice]->setText(code.left(7) + PortSuffix(Start().portIndex));
        panes_[kPaneRevision]->setText(Text(kIdsRevision) + code.right(3));
    } else {
        panes_[kPaneDevice]->setText(Text(kIdsError) + PortSuffix(Start().portIndex));
        panes_[kPaneRevision]->setText(Text(kIdsError));
    }
    SetPingState(productCode.has_value());
}

void CTQ3MDB_MainDialog::SetPingState(bool ok) {
    pluginsupport::ShowPing(statusBar_, panes_[kPanePing], ok,
                            {Text(kIdsPingOk), Text(kIdsPingKo)});
}

void CTQ3MDB_MainDialog::ApplyPollFailed() {
    SetPingState(false);
    DeviceLost();
}

void CTQ3MDB_MainDialog::ShowDeviceLost() {
    DisableControls();
}

void CTQ3MDB_MainDialog::KeepEditsAsTyped() {
    // The working copy and the controls keep the edits; the next Write sends them.
    EnableControls(true);
}

void CTQ3MDB_MainDialog::ApplyConfiguration(const DeviceImage& image) {
    DeviceAnswers();
    block_ = FromDeviceOrder(image);
    serialOnLine_ = block_.serialNumber;
    ShowConfiguration();
    PagesShowDevice();
}

void CTQ3MDB_MainDialog::ApplyReadBack(const DeviceImage& image) {
    // Which interface answers is known before the read is offered over the edits.
    serialOnLine_ = FromDeviceOrder(image).serialNumber;
    OfferDeviceRead([this, image] { ApplyConfiguration(image); });
}

QString CTQ3MDB_MainDialog::UnitOnLine() const {
    return serialOnLine_ ? QString::number(*serialOnLine_) : QString();
}

void CTQ3MDB_MainDialog::ShowConfiguration() {
    base_ = BaseValue{block_.scalingFactor, block_.decimalPlaces};
    serial_->setText(QString::number(block_.serialNumber));
    currency_->SetValue(block_.currencyCode);
    modeIndex_ = block_.mode == kModeParallel ? 0 : block_.mode == kModeBinary ? 1 : -1;
    // Neither button checked for a mode the window does not know.
    parallel_->setAutoExclusive(false);
    binary_->setAutoExclusive(false);
    parallel_->setChecked(modeIndex_ == 0);
    binary_->setChecked(modeIndex_ == 1);
    parallel_->setAutoExclusive(true);
    binary_->setAutoExclusive(true);
    baseValue_->setText(QString::fromStdString(BaseValueText(base_)));
    for (int r = 1; r <= kCoinRows; ++r) {
        grid_->SetItemText(r, 1,
                           QString::fromStdString(CoinValueText(
                               block_.coinValues[static_cast<std::size_t>(r - 1)], base_)));
    }
    EnableControls(true);
    update();
}

void CTQ3MDB_MainDialog::EnableControls(bool enable) {
    for (const int id : {kIdWrite, kIdReRead, kIdDefaults, kIdSave, kIdLoad, kIdCurrencyGroup,
                         kIdCurrency, kIdCurrencyHint, kIdModeGroup, kIdParallel, kIdBinary,
                         kIdBaseGroup, kIdBaseValue, kIdCoinGroup}) {
        if (QWidget* control = uikit::FindControl(this, id)) {
            control->setEnabled(enable);
        }
    }
    // Cancel stays usable while the interface is silent: the window can always be closed.
    Button(kIdCancel)->setEnabled(!IsClosing());
    EnableGrid(enable);
}

void CTQ3MDB_MainDialog::DisableControls() {
    EnableControls(false);
    update();
}

void CTQ3MDB_MainDialog::EnableGrid(bool enable) {
    grid_->setEnabled(enable);
    grid_->SetRedraw(false);
    if (enable) {
        grid_->SetDefaultBkColour(kCellBack);
    }
    for (int r = 1; r <= kCoinRows; ++r) {
        const bool locked = enable && modeIndex_ == 0 && r > static_cast<int>(kParallelCoins);
        grid_->SetItemReadOnly(r, 1, !enable || locked);
        grid_->SetItemBkColour(r, 1, !enable ? kDisabledBack : locked ? kLockedBack : kCellBack);
    }
    grid_->SetRedraw(true);
}

std::optional<TQ3ConfigBlock> CTQ3MDB_MainDialog::ControlsToBlock() {
    const std::optional<BaseValue> base = ParseBaseValue(baseValue_->text().toStdString());
    if (!base) {
        Message(this, kIdsBaseValueIncorrect);
        return std::nullopt;
    }
    const std::uint64_t currency = currency_->GetValue();
    if (currency > 0xFFFF) {
        Message(this, kIdsCurrencyIncorrect);
        return std::nullopt;
    }
    TQ3ConfigBlock block = block_;
    block.scalingFactor = base->scalingFactor;
    block.decimalPlaces = base->decimalPlaces;
    block.currencyCode = static_cast<std::uint16_t>(currency);
    const std::array<std::string, kCoinCount> texts = CoinTexts();
    for (int r = 1; r <= kCoinRows; ++r) {
        const std::string& text = texts[static_cast<std::size_t>(r - 1)];
        if (!CoinValueFits(text, *base)) {
            // Too large for the interface: refused with the range, never cut to the largest.
            uikit::MessageBox(
                this,
                Text(kIdsCoinValueTooLarge)
                    .arg(r)
                    .arg(QString::fromStdString(CoinValueText(0, *base)))
                    .arg(QString::fromStdString(CoinValueText(kLargestCoinValue, *base))),
                uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
            grid_->SetFocusCell(r, 1);
            return std::nullopt;
        }
        block.coinValues[static_cast<std::size_t>(r - 1)] = CoinValueFromText(text, *base);
    }
    // A mode the window does not know stays as read while neither button is checked.
    if (parallel_->isChecked()) {
        block.mode = kModeParallel;
    } else if (binary_->isChecked()) {
        block.mode = kModeBinary;
    }
    return block;
}

std::array<std::string, kCoinCount> CTQ3MDB_MainDialog::CoinTexts() const {
    std::array<std::string, kCoinCount> texts;
    for (int r = 1; r <= kCoinRows; ++r) {
        texts[static_cast<std::size_t>(r - 1)] = grid_->GetItemText(r, 1).trimmed().toStdString();
    }
    return texts;
}

bool CTQ3MDB_MainDialog::CoinChangesAccepted(const TQ3ConfigBlock& block, std::uint32_t action) {
    const BaseValue base{block.scalingFactor, block.decimalPlaces};
    const std::vector<CoinChange> changes = CoinsChangedByBase(CoinTexts(), base);
    if (changes.empty()) {
        return true;
    }
    const QString lines =
        pluginsupport::ListedChanges(static_cast<qsizetype>(changes.size()), [&](qsizetype i) {
            const CoinChange& c = changes[static_cast<std::size_t>(i)];
            return Text(kIdsCoinValueChanged)
                .arg(c.coin)
                .arg(QString::fromStdString(c.before), QString::fromStdString(c.after));
        });
    const QString question =
        Text(kIdsCoinValuesChange)
            .arg(QString::fromStdString(BaseValueText(base)), lines, Text(action));
    // What the question was about: the page as it is now.
    const QStringList asked = pluginsupport::CaptureControlState(this);
    const QPointer<CTQ3MDB_MainDialog> alive(this);
    const int answer =
        uikit::MessageBox(this, question, uikit::MsgButtons::YesNo, uikit::MsgIcon::Warning);
    if (alive.isNull() || IsClosing() || answer != uikit::IDYES) {
        return false;
    }
    // Lost, read again or edited while the question was open: Yes was for another page, and
    // the user, who said Yes, is told that nothing was done.
    if (Button(kIdWrite)->isEnabled() && pluginsupport::CaptureControlState(this) == asked) {
        return true;
    }
    uikit::MessageBox(this, MdbResources(),
                      action == kIdsSaveChanged ? kIdsNotSavedPageChanged
                                                : kIdsNotWrittenPageChanged,
                      uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    return false;
}

QString CTQ3MDB_MainDialog::RangeProblemsText(const TQ3ConfigBlock& block) const {
    const BlockRangeProblems problems = OutOfRange(block);
    QStringList lines;
    if (problems.mode) {
        lines << Text(kIdsRangeMode).arg(block.mode);
    }
    if (problems.scalingFactor) {
        lines << Text(kIdsRangeBase);
    }
    if (problems.decimalPlaces) {
        lines << Text(kIdsRangeDecimals).arg(kLargestDecimalPlaces).arg(block.decimalPlaces);
    }
    for (const int coin : problems.coins) {
        lines << Text(kIdsRangeCoin).arg(coin).arg(block.coinValues[std::size_t(coin - 1)]);
    }
    return lines.join(QLatin1Char('\n'));
}

void CTQ3MDB_MainDialog::OnWrite() {
    std::optional<TQ3ConfigBlock> block = ControlsToBlock();
    if (!block) {
        return; // the controls stay enabled
    }
    // What the window could not show (a mode it does not know) is never sent.
    if (const QString problems = RangeProblemsText(*block); !problems.isEmpty()) {
        uikit::MessageBox(this, Text(kIdsBlockNotWritable).arg(problems), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Warning);
        return;
    }
    // The interface keeps whole base values: a coin the base value cuts down is named first.
    if (!CoinChangesAccepted(*block, kIdsWriteChanged)) {
        return; // nothing sent; the page keeps what was typed
    }
    // Values for another interface than the one on the line are sent only when the user says.
    if (!MayWriteToUnitOnLine()) {
        return;
    }
    // The interface the values are for: the one the user agreed to, else the one identified.
    bool known = false;
    const std::uint32_t pagesUnit = PagesUnit().toUInt(&known);
    const std::optional<std::uint32_t> forSerial =
        known ? std::optional<std::uint32_t>(pagesUnit) : serialOnLine_;
    block_ = *block;
    DisableControls();
    // A write the user asked for is carried out, and a failure said, also when the window's
    // close begins while it waits for the token.
    WhenBusTakenForChange(Button(kIdWrite)->text(), [this, block = *block, forSerial] {
        const std::uint8_t session = session_;
        RunCommand([this, session, block, forSerial]() -> Continuation {
            // Another interface may have been put in while the write waited or while a send
            // went unconfirmed: the interface on the line is looked at before each send, and
            // keeps its own serial number.
            const UnitWrite end = WriteConfigurationTo(session, block, forSerial);
            if (end.written) {
                ChangeCompleted();
            }
            return [this, end, block] {
                if (!end.written && end.forUnit && end.onLine != end.forUnit) {
                    EndWriteToOtherUnit(block, UnitLostText(end));
                    return;
                }
                const bool written = end.written;
                if (IsClosing()) {
                    // The window goes: the user hears how the write ended, and the controls
                    // stay grey.
                    Message(this, written ? kIdsConfigurationWritten : kIdsErrorWriting);
                    return;
                }
                if (!written) {
                    Message(this, kIdsErrorWriting);
                    if (IsClosing()) {
                        return; // closed while the message was up: the controls stay grey
                    }
                }
                // A read the worker handed over before the write must not replace what was
                // written.
                block_ = block;
                if (written) {
                    block_.serialNumber = *end.onLine;
                }
                ShowConfiguration();
                // What the interface did not take stays an edit, asked about before a read
                // replaces it.
                if (written) {
                    PagesShowDevice();
                }
                if (DeviceIsLost()) {
                    // Enabled again once the interface answers and has been read.
                    ShowDeviceLost();
                }
            };
        });
    });
}

QString CTQ3MDB_MainDialog::UnitLostText(const UnitWrite& end) {
    using pluginsupport::SupportText;
    const std::uint32_t forUnit = end.forUnit.value_or(0);
    if (end.onLine) {
        return pluginsupport::SupportString(end.unconfirmed ? SupportText::UnconfirmedOtherUnit
                                                            : SupportText::OtherUnitOnLine)
            .arg(forUnit)
            .arg(*end.onLine);
    }
    return pluginsupport::SupportString(end.unconfirmed ? SupportText::UnconfirmedNoUnit
                                                        : SupportText::NoUnitOnLine)
        .arg(forUnit);
}

void CTQ3MDB_MainDialog::EndWriteToOtherUnit(const TQ3ConfigBlock& block, const QString& said) {
    // Nothing more was sent: the controls keep what was typed, and the interface on the line is
    // read again (offered over the edits as the other interface it is).
    uikit::MessageBox(this, said, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    if (IsClosing()) {
        return; // the controls stay grey
    }
    block_ = block;
    ShowConfiguration();
    if (DeviceIsLost()) {
        ShowDeviceLost();
    }
    if (cycle_) {
        cycle_->ReadAgain();
    }
}

void CTQ3MDB_MainDialog::OnReRead() {
    DisableControls();
    WhenBusTaken([this] {
        const std::uint8_t session = session_;
        RunCommand(
            [this, session]() -> Continuation {
                const std::optional<DeviceImage> image = ReadConfiguration(session);
                return [this, image] {
                    if (image) {
                        ApplyConfiguration(*image);
                        return;
                    }
                    Message(this, kIdsErrorReading);
                    // The controls stay disabled until the worker has read the block again.
                    if (cycle_) {
                        cycle_->ReadAgain();
                    }
                };
            },
            Exchange::Read);
    });
}

void CTQ3MDB_MainDialog::OnDefaults() {
    block_ = DefaultConfiguration(block_.serialNumber);
    ShowConfiguration();
}

void CTQ3MDB_MainDialog::OnSave() {
    const std::optional<TQ3ConfigBlock> block = ControlsToBlock();
    if (!block || !CoinChangesAccepted(*block, kIdsSaveChanged)) {
        return;
    }
    block_ = *block;
    const std::optional<QString> path = uikit::GetSaveFileName(Tq3Request(this));
    if (!path) {
        return;
    }
    if (!SaveTq3File(path->toStdString(), block_)) {
        Message(this, kIdsErrorCreatingFile);
    }
}

void CTQ3MDB_MainDialog::OnLoad() {
    const std::optional<QString> path = uikit::GetOpenFileName(Tq3Request(this));
    if (!path || IsClosing()) {
        return; // a window closed while the file was chosen shows nothing new
    }
    const Tq3LoadResult loaded = LoadTq3File(path->toStdString());
    if (loaded.status != Tq3LoadStatus::Ok) {
        Message(this, loaded.status == Tq3LoadStatus::CannotOpen ? kIdsErrorOpeningFile
                                                                 : kIdsErrorReadingFile);
        return;
    }
    block_ = LoadedConfiguration(loaded.image, block_.serialNumber);
    ShowConfiguration();
    // A file may hold anything: say what lies outside the interface's ranges before anything
    // is written.
    if (const QString problems = RangeProblemsText(block_); !problems.isEmpty()) {
        uikit::MessageBox(this, Text(kIdsBlockOutOfRange).arg(problems), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Warning);
    }
}

void CTQ3MDB_MainDialog::OnCoinEdited(void* window, int row, int /*col*/) {
    static_cast<CTQ3MDB_MainDialog*>(window)->ShowCoinAsWritten(row);
}

void CTQ3MDB_MainDialog::ShowCoinAsWritten(int row) {
    // The coin value goes to the interface in whole base values, cut toward zero: a value in
    // between shows as what will be written once the cell is left.
    const std::optional<BaseValue> base = ParseBaseValue(baseValue_->text().toStdString());
    const std::string text = grid_->GetItemText(row, 1).trimmed().toStdString();
    if (!base || text.empty() || !CoinValueFits(text, *base)) {
        return; // Write refuses it with its message
    }
    grid_->SetItemText(
        row, 1, QString::fromStdString(CoinValueText(CoinValueFromText(text, *base), *base)));
}

void CTQ3MDB_MainDialog::OnClosing(bool writing) {
    // Cancel too: the window goes once the exchange in flight has ended. A write in flight, or
    // one confirmed and still waiting for the interface, is said (greyed controls alone look
    // like a hung window).
    DisableControls();
    if (writing) {
        statusBar_->showMessage(
            pluginsupport::SupportString(pluginsupport::SupportText::ClosingAfterChange));
    }
}

} // namespace tq3mdb
