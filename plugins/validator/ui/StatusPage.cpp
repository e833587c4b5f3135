/*
 * Builds and runs the validator's Status page: a three-column grid of option boxes, mode and
 * output radios, typed numbers and device command buttons, each stored in byId_ under its template
 * control id so texts and rules can reach it. All state lives in values_. ShowValues loads it from
 * the page model, the data exchange moves it between the controls and values_, and CollectEdits
 * hands it back once out-of-range numbers are refused. Each click goes through Handle, which reads
 * the controls, applies the model's click rule, then re-shows choices and enabling. Device buttons
 * run on a copy of values_ through command_ and merge back only the fields each command returns.
 */
#include "ui/StatusPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "model/ModelClass.h"
#include "model/PageTextIds.h"
#include "model/StatusRules.h"
#include "model/ValidatorTextIds.h"
#include "ui/ParallelKeyDialog.h"
#include "ui/QV7MainDialog.h"
#include "ui/TypedRefusal.h"
#include "ui/ValidatorTexts.h"
#include "uikit/color_controls.h"
#include "uikit/data_exchange.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/ui_bridge.h"

namespace qv4hd {
namespace {

// Pairs the Status slot with two factories: one makes the page's model, the other makes this
// widget under a given parent.
const CQV7PageRegistration
    kStatusRegistration(PageSlot::Status,
                        {[] { return std::make_unique<CQV7StatusModel>(); },
                         [](QWidget* parent) { return new CQV7_StatusDialog(parent); }});

// Ids of the template's controls that the rules below name.
enum : int {
    // These ids must match the template that ApplyDialogTexts captions from. The enabling rules
    // and the write refusal look controls up through them, so a changed id cuts the control off
    // from both.
    kGroupOptions = 7002,
    kGroupSorter = 7005,
    kSorterList = 7004,
    kGroupMode = 7253,
    kGroupValidatorOptions = 7255,
    kGroupParallelMode = 7266,
    kGroupParallelTime = 7035,
    kParallelTimeEdit = 7037,
    kGroupWatchDog = 7277,
    kGroupBinary = 7321,
    kGroupDeckOpen = 7064,
    kDeckOpenEdit = 7065,
    kGroupKeyMode = 7261,
    kGroupCoinOnString = 7030,
    kGroupAddress = 7048,
    kGroupPolling = 7043,
    kGroupCashSensor = 7052,
    kGroupComms = 7017,
    kGroupCommsParams = 7026,
    kGroupStatus = 7040,
    kGroupMasterInhibit = 7038,
    kLabelEnCoin = 7323,
    kLabelCh = 7036,
    kLabelInhibitTime = 7031,
    kLabelAlarm = 7033,
    kLabelPollingUnit = 7045,
    kLabelMs = 7054,
    kLabelTimeouts = 7019,
    kLabelIgnored = 7021,
    kLabelBadSums = 7023,
    kKeyChange = 7265,
    kAddressChange = 7053,
    kCommsUpdate = 7025,
    kCommsReset = 7018,
    kStatusUpdate = 7041,
    kInhibitSet = 7046,
    kInhibitGet = 7047,
    kModeCcTalkId = 7254,
    kModeValidatorId = 7257,
    kModeTotalizerId = 7258,
    kModeTot20Id = 7356,
    kModeTot22Id = 7357,
    kParallelId = 7256,
    kWarningId = 7259,
    kMultiPulseId = 7260,
    kKeyOffId = 7262,
    kKeyMode1Id = 7263,
    kKeyMode2Id = 7264,
    kHalfHzId = 7267,
    kFixedId = 7268,
    kChecksum8Id = 7028,
    kCrc16Id = 7029,
    kEncryptionId = 7027,
    kCosTimeEdit = 7049,
    kAlarmEdit = 7050,
    kAddressEdit = 7055,
    kPollingEdit = 7056,
    kCashTimeEdit = 7057,
    kEnabledCoinEdit = 7322,
    kChannelEdit = 7278,
    kCounterIds = 7020, // 7020, 7022, 7024
    kStatusText = 7042,
};

// String ids for the totalizer radio's caption; ShowValues picks one by the context's tVariant.
constexpr std::uint32_t kIdsTimer = 286;
constexpr std::uint32_t kIdsTotalizer = 287;

} // namespace

// Controls stay disabled until EnableControls(true) arrives.
CQV7_StatusDialog::CQV7_StatusDialog(QWidget* parent) : CQV7Page(parent) {
    Build();
    EnableControls(false);
}

CQV7_StatusDialog::~CQV7_StatusDialog() = default;

void CQV7_StatusDialog::Build() {
    // byId_ holds every built control, including group boxes. ApplyEnabling, ShowCommsStatus, the
    // device buttons and RefusedAtWrite look controls up there, so a control built without this
    // lambda is unreachable to them. Group boxes are kept out of all_.
    auto id = [this](QWidget* w, int controlId) {
        uikit::SetControlId(w, controlId);
        byId_[controlId] = w;
        if (qobject_cast<QGroupBox*>(w) == nullptr) {
            all_.push_back(w);
        }
        return w;
    };
    // Captions come from the dialog texts once every control is built.
    auto group = [&](int controlId) {
        auto* g = new QGroupBox(this);
        id(g, controlId);
        return g;
    };
    auto label = [&](QWidget* parent, int controlId) {
        auto* l = new QLabel(parent);
        id(l, controlId);
        return l;
    };
    auto edit = [&](QWidget* parent, int controlId) {
        auto* e = new QLineEdit(parent);
        e->setMaximumWidth(50);
        id(e, controlId);
        return e;
    };
    auto radio = [&](QWidget* parent, int controlId) {
        auto* r = new QRadioButton(parent);
        id(r, controlId);
        return r;
    };
    auto button = [&](QWidget* parent, int controlId) {
        auto* b = new QPushButton(parent);
        id(b, controlId);
        return b;
    };
    // The check boxes are all made first from the model's table, parented to the page, so Box()
    // can find any of them when a group below places it in its layout.
    for (const StatusBoxInfo& info : kStatusBoxes) {
        auto* box = new QCheckBox(this);
        id(box, info.controlId);
        boxes_[std::size_t(info.box)] = box;
    }
    auto addBox = [this](QLayout* layout, StatusBox b) { layout->addWidget(Box(b)); };

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);

    // Column 0: options, sorter.
    QGroupBox* options = group(kGroupOptions);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(1);
    for (StatusBox b :
         {StatusBox::GameConduit, StatusBox::LowInhibit, StatusBox::HoleCoins,
          StatusBox::AcceptMultiple, StatusBox::ManageFakes, StatusBox::CosBlock,
          StatusBox::FraudBlock, StatusBox::FastCoin, StatusBox::Reject2Euro,
          StatusBox::CosFraudAlarm, StatusBox::AmpHFollowing, StatusBox::SixtyFourCoins,
          StatusBox::AntiRebound, StatusBox::MasterInhibitOnBoot, StatusBox::RejectSensor,
          StatusBox::InputGate, StatusBox::SpainPins}) {
        addBox(optionsLayout, b);
    }
    // Options span rows 0 to 2 of column 0; the sorter group sits under them in row 3.
    grid->addWidget(options, 0, 0, 3, 1);
    QGroupBox* sorterGroup = group(kGroupSorter);
    auto* sorterLayout = new QVBoxLayout(sorterGroup);
    sorter_ = new QComboBox(sorterGroup);
    id(sorter_, kSorterList);
    // A preset whose translated text is empty falls back to its built-in UTF-8 text.
    for (const SorterPreset& p : kSorterPresets) {
        const QString text = Text(p.stringId);
        sorter_->addItem(text.isEmpty() ? QString::fromUtf8(p.text) : text);
    }
    sorterLayout->addWidget(sorter_);
    grid->addWidget(sorterGroup, 3, 0);

    // Column 1: mode, validator options.
    QGroupBox* modeGroup = group(kGroupMode);
    auto* modeLayout = new QGridLayout(modeGroup);
    const int modeButtons[] = {kModeCcTalkId, kModeValidatorId, kModeTotalizerId, kModeTot20Id,
                               kModeTot22Id};
    // Buttons go three to a column: i = 3 (Tot 20) lands at row 0, column 1, and i = 4 at row 1,
    // column 1.
    for (std::size_t i = 0; i < modes_.size(); ++i) {
        modes_[i] = static_cast<QRadioButton*>(radio(modeGroup, modeButtons[i]));
        modeLayout->addWidget(modes_[i], int(i % 3), int(i / 3));
    }
    grid->addWidget(modeGroup, 0, 1);

    QGroupBox* validatorOptions = group(kGroupValidatorOptions);
    auto* voLayout = new QGridLayout(validatorOptions);
    QGroupBox* parallelGroup = group(kGroupParallelMode);
    auto* pmLayout = new QGridLayout(parallelGroup);
    // The handlers below index parallel_ by kParallel, kWarning and kMultiPulse, and DDX_Radio
    // stores the checked position in parallelMode. This order is what ties those two together.
    parallel_ = {static_cast<QRadioButton*>(radio(parallelGroup, kParallelId)),
                 static_cast<QRadioButton*>(radio(parallelGroup, kWarningId)),
                 static_cast<QRadioButton*>(radio(parallelGroup, kMultiPulseId))};
    pmLayout->addWidget(parallel_[0], 0, 0);
    pmLayout->addWidget(parallel_[1], 1, 0);
    pmLayout->addWidget(parallel_[2], 2, 0);
    pmLayout->addWidget(Box(StatusBox::ReTrigger), 0, 1);
    pmLayout->addWidget(Box(StatusBox::TessivarLike), 1, 1);
    pmLayout->addWidget(label(parallelGroup, kLabelEnCoin), 2, 1);
    pmLayout->addWidget(
        enabledCoin_ = static_cast<QLineEdit*>(edit(parallelGroup, kEnabledCoinEdit)), 2, 2);
    voLayout->addWidget(parallelGroup, 0, 0, 1, 2);

    QGroupBox* ptGroup = group(kGroupParallelTime);
    auto* ptLayout = new QHBoxLayout(ptGroup);
    ptLayout->addWidget(parallelTime_ = static_cast<QLineEdit*>(edit(ptGroup, kParallelTimeEdit)));
    voLayout->addWidget(ptGroup, 1, 0);

    QGroupBox* binary = group(kGroupBinary);
    auto* binLayout = new QVBoxLayout(binary);
    for (StatusBox b : {StatusBox::BinaryOutput, StatusBox::Confida, StatusBox::Extended}) {
        addBox(binLayout, b);
    }
    voLayout->addWidget(binary, 1, 1, 2, 1);

    QGroupBox* deck = group(kGroupDeckOpen);
    auto* deckLayout = new QHBoxLayout(deck);
    deckLayout->addWidget(deckCredit_ = static_cast<QLineEdit*>(edit(deck, kDeckOpenEdit)));
    voLayout->addWidget(deck, 2, 0);

    QGroupBox* keyGroup = group(kGroupKeyMode);
    auto* keyLayout = new QHBoxLayout(keyGroup);
    keyModes_ = {static_cast<QRadioButton*>(radio(keyGroup, kKeyOffId)),
                 static_cast<QRadioButton*>(radio(keyGroup, kKeyMode1Id)),
                 static_cast<QRadioButton*>(radio(keyGroup, kKeyMode2Id))};
    for (QRadioButton* r : keyModes_) {
        keyLayout->addWidget(r);
    }
    auto* keyChange = button(keyGroup, kKeyChange);
    keyLayout->addWidget(keyChange);
    voLayout->addWidget(keyGroup, 3, 0, 1, 2);

    QGroupBox* wdGroup = group(kGroupWatchDog);
    auto* wdLayout = new QHBoxLayout(wdGroup);
    wdLayout->addWidget(Box(StatusBox::WatchDog));
    wdLayout->addWidget(label(wdGroup, kLabelCh));
    watchdogChannel_ = new QSpinBox(wdGroup);
    // The spin box holds the channel within 1..7, so ExchangeNumbers can take its value as a byte
    // without a range check.
    watchdogChannel_->setRange(1, 7);
    id(watchdogChannel_, kChannelEdit);
    wdLayout->addWidget(watchdogChannel_);
    watchdogFreq_ = {static_cast<QRadioButton*>(radio(wdGroup, kHalfHzId)),
                     static_cast<QRadioButton*>(radio(wdGroup, kFixedId))};
    wdLayout->addWidget(watchdogFreq_[0]);
    wdLayout->addWidget(watchdogFreq_[1]);
    voLayout->addWidget(wdGroup, 4, 0, 1, 2);
    grid->addWidget(validatorOptions, 1, 1, 3, 1);

    // Column 2: coin on string, address, polling, cash sensor, communication, status.
    auto* right = new QVBoxLayout;
    QGroupBox* cos = group(kGroupCoinOnString);
    auto* cosLayout = new QGridLayout(cos);
    cosLayout->addWidget(label(cos, kLabelInhibitTime), 0, 0);
    cosLayout->addWidget(cosTime_ = static_cast<QLineEdit*>(edit(cos, kCosTimeEdit)), 0, 1);
    cosLayout->addWidget(label(cos, kLabelAlarm), 1, 0);
    cosLayout->addWidget(alarm_ = static_cast<QLineEdit*>(edit(cos, kAlarmEdit)), 1, 1);
    right->addWidget(cos);

    auto* small = new QHBoxLayout;
    QGroupBox* address = group(kGroupAddress);
    auto* addressLayout = new QHBoxLayout(address);
    addressLayout->addWidget(address_ = static_cast<QLineEdit*>(edit(address, kAddressEdit)));
    addressLayout->addWidget(button(address, kAddressChange));
    small->addWidget(address);
    QGroupBox* polling = group(kGroupPolling);
    auto* pollingLayout = new QHBoxLayout(polling);
    pollingLayout->addWidget(polling_ = static_cast<QLineEdit*>(edit(polling, kPollingEdit)));
    pollingLayout->addWidget(label(polling, kLabelPollingUnit));
    small->addWidget(polling);
    right->addLayout(small);

    QGroupBox* cash = group(kGroupCashSensor);
    auto* cashLayout = new QHBoxLayout(cash);
    cashLayout->addWidget(cashTime_ = static_cast<QLineEdit*>(edit(cash, kCashTimeEdit)));
    cashLayout->addWidget(label(cash, kLabelMs));
    cashLayout->addStretch();
    right->addWidget(cash);

    commsGroup_ = group(kGroupComms);
    auto* commsLayout = new QGridLayout(commsGroup_);
    const int counterLabels[] = {kLabelTimeouts, kLabelIgnored, kLabelBadSums};
    for (int i = 0; i < 3; ++i) {
        commsLayout->addWidget(label(commsGroup_, counterLabels[i]), i, 0);
        // The counters step by two (7020, 7022, 7024), interleaved with their labels' ids (7019,
        // 7021, 7023). ShowCommsStatus relies on that spacing when it enables them.
        counters_[std::size_t(i)] = static_cast<QLineEdit*>(edit(commsGroup_, kCounterIds + 2 * i));
        uikit::SetDisplayOnly(counters_[std::size_t(i)]);
        commsLayout->addWidget(counters_[std::size_t(i)], i, 1);
    }
    commsLayout->addWidget(button(commsGroup_, kCommsUpdate), 0, 2);
    commsLayout->addWidget(button(commsGroup_, kCommsReset), 1, 2);
    right->addWidget(commsGroup_);

    QGroupBox* params = group(kGroupCommsParams);
    auto* paramsLayout = new QVBoxLayout(params);
    checksum_ = {static_cast<QRadioButton*>(radio(params, kChecksum8Id)),
                 static_cast<QRadioButton*>(radio(params, kCrc16Id))};
    paramsLayout->addWidget(checksum_[0]);
    paramsLayout->addWidget(checksum_[1]);
    encryption_ = new QCheckBox(params);
    id(encryption_, kEncryptionId);
    paramsLayout->addWidget(encryption_);
    right->addWidget(params);

    QGroupBox* status = group(kGroupStatus);
    auto* statusLayout = new QHBoxLayout(status);
    statusText_ = static_cast<QLineEdit*>(edit(status, kStatusText));
    // The edit lambda capped every edit at 50 pixels; the status text is given its full width
    // back.
    statusText_->setMaximumWidth(QWIDGETSIZE_MAX);
    uikit::SetDisplayOnly(statusText_);
    statusLayout->addWidget(statusText_);
    statusLayout->addWidget(button(status, kStatusUpdate));
    right->addWidget(status);

    QGroupBox* inhibit = group(kGroupMasterInhibit);
    auto* inhibitLayout = new QHBoxLayout(inhibit);
    inhibitLayout->addWidget(Box(StatusBox::Inhibited));
    inhibitLayout->addWidget(button(inhibit, kInhibitSet));
    inhibitLayout->addWidget(button(inhibit, kInhibitGet));
    right->addWidget(inhibit);
    right->addStretch();
    grid->addLayout(right, 0, 2, 4, 1);
    // Many groups share the window's fixed height: with the style's wide margins in every group
    // the lines got less height than their font needs and were cut; tight margins leave them
    // their whole height.
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        if (QLayout* inside = box->layout()) {
            inside->setContentsMargins(6, 2, 6, 2);
            inside->setSpacing(2);
        }
    }
    // Captions are put on the controls only now, after every control carries its id. Sorter items
    // got their text earlier through Text().
    ValidatorResources().ApplyDialogTexts(this, kStatusTemplate);

    // Handlers.
    auto onClick = [this](QAbstractButton* b, std::function<void()> change) {
        // Each click goes through Handle, so the change sees values_ as the controls show them and
        // the page is re-shown afterwards.
        connect(b, &QAbstractButton::clicked, this, [this, change] { Handle(change); });
    };
    // The rules of what a click clears are the model's; the Tot 2x mode goes to the window.
    for (const StatusClickRule& rule : StatusClickRules()) {
        if (rule.click == StatusClick::Box) {
            onClick(Box(rule.box),
                    [this, box = rule.box] { ApplyStatusClick(values_, StatusClick::Box, box); });
        }
    }
    // WatchDog has no rule, but routing its click through Handle re-runs ApplyEnabling, so the
    // channel and frequency controls follow the box.
    onClick(Box(StatusBox::WatchDog), [] {});
    onClick(modes_[kModeCcTalk], [this] { ApplyStatusClick(values_, StatusClick::ModeCcTalk); });
    onClick(modes_[kModeValidator],
            [this] { ApplyStatusClick(values_, StatusClick::ModeValidator); });
    // Plain totalizer clears the window's Tot 2x mode before the model's rule runs.
    onClick(modes_[kModeTotalizer], [this] {
        if (Window() != nullptr) {
            Window()->SetTot2xMode(false);
        }
        ApplyStatusClick(values_, StatusClick::ModeTotalizer);
    });
    // Tot 20 and Tot 22 apply no rule; they only tell the window. Handle still reads the new radio
    // into operatingMode.
    for (int m : {kModeTot20, kModeTot22}) {
        onClick(modes_[std::size_t(m)], [this] {
            if (Window() != nullptr) {
                Window()->SetTot2xMode(true);
            }
        });
    }
    const std::pair<int, StatusClick> outputs[] = {{kParallel, StatusClick::OutputParallel},
                                                   {kWarning, StatusClick::OutputWarning},
                                                   {kMultiPulse, StatusClick::OutputMultiPulse}};
    for (const auto& [output, click] : outputs) {
        onClick(parallel_[std::size_t(output)],
                [this, click = click] { ApplyStatusClick(values_, click); });
    }
    // Key off has no rule; its pass through Handle re-enables or disables the key-change button,
    // which needs a key mode other than off.
    onClick(keyModes_[0], [] {});
    for (QRadioButton* r : {keyModes_[1], keyModes_[2]}) {
        onClick(r, [this] { ApplyStatusClick(values_, StatusClick::KeyModeOther); });
    }
    // activated fires only on a user choice, so filling the list or setting its index by code does
    // not trigger a sorter change.
    connect(sorter_, &QComboBox::activated, this, [this](int entry) { OnSorterSelected(entry); });
    connect(keyChange, &QPushButton::clicked, this, [this] { OnKeyChange(); });

    // `changes`: the command changes the validator (a close carries it out first).
    auto device = [this](int controlId, auto command, auto done, bool changes = false) {
        auto* button = static_cast<QPushButton*>(byId_[controlId]);
        connect(button, &QPushButton::clicked, this, [this, button, command, done, changes] {
            RunDeviceCommand(command, done, changes ? CommandName(button) : QString());
        });
    };
    // Only the counters are taken from the command's copy; anything else typed since stays in
    // values_.
    device(
        kCommsUpdate, [](CQV7StatusModel& m, std::uint8_t s) { return m.UpdateCommsStatus(s); },
        [this](const StatusValues& v) {
            values_.commsStatus = v.commsStatus;
            ShowCommsStatus(true);
        });
    // The reset changes the validator, so it carries its button's name.
    device(
        kCommsReset, [](CQV7StatusModel& m, std::uint8_t s) { return m.ResetCommsStatus(s); },
        [this](const StatusValues& v) {
            values_.commsStatus = v.commsStatus;
            ShowCommsStatus(true);
        },
        true);
    device(
        kStatusUpdate, [](CQV7StatusModel& m, std::uint8_t s) { return m.UpdateDeviceStatus(s); },
        [this](const StatusValues& v) {
            values_.statusTextId = v.statusTextId;
            Refresh();
        });
    // Setting the inhibit returns nothing for the page to show.
    device(
        kInhibitSet, [](CQV7StatusModel& m, std::uint8_t s) { return m.SetMasterInhibit(s); },
        [](const StatusValues&) {}, true);
    // Only the Inhibited box is taken back, then choices and enabling are re-shown.
    device(
        kInhibitGet, [](CQV7StatusModel& m, std::uint8_t s) { return m.GetMasterInhibit(s); },
        [this](const StatusValues& v) {
            values_.Box(StatusBox::Inhibited) = v.Box(StatusBox::Inhibited);
            Refresh();
        });
}

// Choices come before numbers in both directions; dx decides whether the controls are read or
// written.
void CQV7_StatusDialog::DoDataExchange(uikit::CDataExchange& dx) {
    ExchangeChoices(dx);
    ExchangeNumbers(dx);
}

// The options, lists and what the page only shows.
void CQV7_StatusDialog::ExchangeChoices(uikit::CDataExchange& dx) {
    for (const StatusBoxInfo& info : kStatusBoxes) {
        uikit::DDX_Check(dx, Box(info.box), values_.Box(info.box));
    }
    uikit::DDX_Radio(dx, {modes_.begin(), modes_.end()}, values_.operatingMode);
    uikit::DDX_Radio(dx, {parallel_.begin(), parallel_.end()}, values_.parallelMode);
    uikit::DDX_Radio(dx, {keyModes_.begin(), keyModes_.end()}, values_.keyMode);
    uikit::DDX_Radio(dx, {watchdogFreq_.begin(), watchdogFreq_.end()}, values_.watchdogFrequency);
    uikit::DDX_Radio(dx, {checksum_.begin(), checksum_.end()}, values_.checksumType);
    uikit::DDX_Check(dx, encryption_, values_.encryption);
    uikit::DDX_CBIndex(dx, sorter_, values_.sorterEntry);
    // Address, cash time, counters and status text are only ever written to the controls, never
    // read back. Address and cash time are always disabled in ApplyEnabling. A status text id of 0
    // shows an empty field.
    if (!dx.SaveAndValidate()) {
        address_->setText(QString::number(values_.address));
        cashTime_->setText(QString::number(values_.maxCashSensorTime));
        for (std::size_t i = 0; i < counters_.size(); ++i) {
            counters_[i]->setText(QString::number(values_.commsStatus[i]));
        }
        statusText_->setText(values_.statusTextId != 0 ? Text(values_.statusTextId) : QString());
    }
}

// The numbers the user types.
void CQV7_StatusDialog::ExchangeNumbers(uikit::CDataExchange& dx) {
    uikit::DDX_Text(dx, cosTime_, values_.cosInhibitTime);
    uikit::DDX_Text(dx, alarm_, values_.alarmInterval);
    uikit::DDX_Text(dx, parallelTime_, values_.parallelTime);
    uikit::DDX_Text(dx, polling_, values_.pollingPriority);
    // Only the enabled coin carries an explicit range here, 0..64, the same maximum NumberFields
    // gives it.
    uikit::DDX_Text(dx, enabledCoin_, values_.enabledCoin, 0, 64);
    uikit::DDX_Text(dx, deckCredit_, values_.deckOpenCredit);
    if (dx.SaveAndValidate()) {
        values_.watchdogChannel = std::uint8_t(watchdogChannel_->value());
    } else {
        watchdogChannel_->setValue(values_.watchdogChannel);
    }
}

void CQV7_StatusDialog::ShowValues(const CQV7PageModel& model) {
    const auto& status = static_cast<const CQV7StatusModel&>(model);
    values_ = status.values;
    const PageContext& c = Context();
    // The totalizer caption is set before the data exchange so the radio shows the right name with
    // its value.
    modes_[kModeTotalizer]->setText(Text(c.tVariant ? kIdsTimer : kIdsTotalizer));
    // Forced values are applied to values_ before they reach the controls, so the page never shows
    // a value the context overrides.
    ApplyForcedValues(values_, c);
    UpdateData(false);
    ApplyEnabling();
    ShowCommsStatus(enabled_);
    if (CQV7MainDialog* window = Window()) {
        // The duty cycle is bits 2 and 3 of word2: word2 = 0x0C gives (0x0C >> 2) & 3 = 3.
        window->SetDutyCycle(int((values_.word2 >> 2) & 3u));
        window->SetOperatingMode(values_.operatingMode);
        window->SetSixtyFourCoins(values_.Box(StatusBox::SixtyFourCoins));
        window->SetTot2xMode(values_.Tot20() || values_.Tot22());
        if (status.refreshWanted) {
            // After the write's own ending: the monitor reads everything anew.
            QTimer::singleShot(0, window, [window] { window->RequestRefresh(); });
        }
    }
}

// A number typed beyond what the validator holds is refused as Write takes the page, naming
// the page and the field by its caption; the data exchange then finds nothing to refuse.
std::vector<CQV7_StatusDialog::NumberField> CQV7_StatusDialog::NumberFields() const {
    return {
        {cosTime_, kLabelInhibitTime, 0xFF},       {alarm_, kLabelAlarm, 0xFF},
        {parallelTime_, kGroupParallelTime, 0xFF}, {polling_, kGroupPolling, 0xFF},
        {enabledCoin_, kLabelEnCoin, 64},          {deckCredit_, kGroupDeckOpen, 0xFF},
    };
}

// Fields are checked in NumberFields order and only the first out-of-range one is reported. True
// means the write stops.
bool CQV7_StatusDialog::RefusedAtWrite() {
    for (const NumberField& field : NumberFields()) {
        if (TypedCount(field.edit->text(), field.max)) {
            continue;
        }
        QWidget* caption = byId_[field.caption];
        // A field's caption is either a group box (its title) or a label (its text), depending on
        // the id NumberFields gives.
        QString name = qobject_cast<QGroupBox*>(caption) != nullptr
                           ? static_cast<QGroupBox*>(caption)->title()
                           : static_cast<QLabel*>(caption)->text();
        // The mnemonic ampersand and any trailing colons and spaces are stripped: "&Alarm: "
        // becomes "Alarm".
        name.remove(QLatin1Char('&'));
        while (name.endsWith(QLatin1Char(':')) || name.endsWith(QLatin1Char(' '))) {
            name.chop(1);
        }
        SayRefusedAtWrite(this, PageSlot::Status, name, CountRangeMessage(field.max));
        return true;
    }
    return false;
}

bool CQV7_StatusDialog::CollectEdits(CQV7PageModel& model) {
    // RefusedAtWrite runs first, so a range refusal names the page and field. A failing data
    // exchange also returns false and leaves the model as it was.
    if (RefusedAtWrite() || !UpdateData(true)) {
        return false;
    }
    auto& status = static_cast<CQV7StatusModel&>(model);
    status.values = values_;
    const bool six = values_.Box(StatusBox::SixtyFourCoins) != 0;
    // A change giver's sixty-four-coins state is not passed to the window.
    if (Window() != nullptr && Context().modelClass != kClassChangeGiver) {
        Window()->SetSixtyFourCoins(six ? 1 : 0);
    }
    // Forced values and the option check apply to the model's copy, not to values_. Inconsistent
    // options only raise a message; the write still goes ahead with true.
    PageContext c = Context();
    ApplyForcedValues(status.values, c);
    if (ComposeOptions(status.values, c).inconsistent) {
        uikit::MessageBox(this, Text(kIdsInconsistent));
    }
    return true;
}

void CQV7_StatusDialog::Handle(const std::function<void()>& change) {
    // The exchange's result is ignored: a refused number does not block the click, and Refresh
    // leaves that number as typed.
    UpdateData(true);
    change();
    Refresh();
}

// The numbers stay as the user typed them: a valid one is in the values already, a refused
// one is left to be corrected where it is.
void CQV7_StatusDialog::Refresh() {
    ApplyForcedValues(values_, Context());
    // A show-direction exchange over choices only, so numbers are not overwritten with their last
    // valid values.
    uikit::CDataExchange dx(this, false);
    ExchangeChoices(dx);
    ApplyEnabling();
}

void CQV7_StatusDialog::OnSorterSelected(int entry) {
    // UpdateData(true) would store the new combo index in sorterEntry. Restoring the old one lets
    // SelectSorterEntry see both the previous entry and the chosen one.
    const int previous = values_.sorterEntry;
    UpdateData(true);
    values_.sorterEntry = previous;
    SelectSorterEntry(values_, entry, Context());
    if (Window() != nullptr) {
        // The window gets the preset index SelectSorterEntry computed, not the list entry.
        Window()->SetSorterPreset(values_.sorterIndex);
    }
    Refresh();
}

// The dialog starts from zeros, not the current key, and a cancel leaves the key unchanged.
// Nothing on the page shows the key, so no Refresh follows.
void CQV7_StatusDialog::OnKeyChange() {
    CQV7_ParallelKeyDialog dialog(this);
    dialog.bytes = {0, 0, 0};
    if (dialog.DoModal() == uikit::IDOK) {
        for (std::size_t i = 0; i < 3; ++i) {
            // Each byte keeps its low six bits: 0x7F is stored as 0x3F.
            values_.parallelKey[i] = std::uint8_t(dialog.bytes[i] & 0x3Fu);
        }
    }
}

void CQV7_StatusDialog::RunDeviceCommand(
    std::function<bool(CQV7StatusModel&, std::uint8_t)> command,
    std::function<void(const StatusValues&)> done, QString change) {
    // The controls are read first so the command runs with the values on screen.
    UpdateData(true);
    // The fresh model is shared by both closures, so it lives until the result is merged. command_
    // supplies the session byte that each command receives.
    auto model = std::make_shared<CQV7StatusModel>();
    model->values = values_;
    command_.Run(
        *this, [model, command](std::uint8_t session) { return command(*model, session); },
        [model, done] { done(model->values); }, std::move(change));
}

bool CQV7_StatusDialog::CommandBusy() const {
    return command_.Busy();
}

// Everything after "v." except the caption's last character is replaced. For example, "Link (v.?)"
// with revision 1, 4, 0 becomes "Link (v.1.4.0)". Because the rebuild always starts at v + 2,
// repeated calls do not grow the caption. A caption without "v." is left as it is.
void CQV7_StatusDialog::ShowCommsStatus(bool enable) {
    QString caption = commsGroup_->title();
    const int v = caption.indexOf(QStringLiteral("v."));
    if (v >= 0 && caption.size() >= 1) {
        const QChar last = caption.back();
        caption = caption.left(v + 2) +
                  QStringLiteral("%1.%2.%3")
                      .arg(values_.commsRevision[0])
                      .arg(values_.commsRevision[1])
                      .arg(values_.commsRevision[2]) +
                  last;
        commsGroup_->setTitle(caption);
    }
    // The counters are rewritten even when they are about to be disabled.
    for (std::size_t i = 0; i < counters_.size(); ++i) {
        counters_[i]->setText(QString::number(values_.commsStatus[i]));
    }
    for (int controlId :
         std::initializer_list<int>{kLabelTimeouts, kLabelIgnored, kLabelBadSums, kCounterIds,
                                    kCounterIds + 2, kCounterIds + 4, kCommsUpdate, kCommsReset}) {
        // kCounterIds and its +2 and +4 are the three counters laid out in Build.
        byId_[controlId]->setEnabled(enable);
    }
}

// ApplyEnabling reads enabled_, and ShowValues reuses it for the comms controls.
void CQV7_StatusDialog::EnableControls(bool enable) {
    enabled_ = enable;
    ApplyEnabling();
}

void CQV7_StatusDialog::ApplyEnabling() {
    const bool e = enabled_;
    const PageContext& c = Context();
    const StatusValues& v = values_;
    const std::uint8_t cls = c.modelClass;
    const bool class4 = cls == kClassChangeGiver;
    const bool class3 = cls == kClassRestricted;
    const bool class12 = cls == kClassProfessional || cls == kClassFull;
    const bool validator = v.operatingMode == kModeValidator;
    const bool parallelOrWarning =
        validator && (v.parallelMode == kParallel || v.parallelMode == kWarning);
    const bool ccTalkField = v.ModeField() == 3;
    auto set = [this](int controlId, bool on) { byId_[controlId]->setEnabled(on); };
    auto setBox = [this](StatusBox b, bool on) { Box(b)->setEnabled(on); };

    set(kModeCcTalkId, e && !c.tVariant);
    // Validator and totalizer modes are refused to change givers and to class 3 with sorter preset
    // 15. The T variant also loses the validator radio.
    const bool totalizerAllowed = e && !class4 && !(class3 && v.sorterIndex == 15);
    set(kModeValidatorId, totalizerAllowed && !c.tVariant);
    set(kModeTotalizerId, totalizerAllowed);
    set(kModeTot20Id, e && c.tVariant);
    set(kModeTot22Id, e && c.tVariant);
    for (StatusBox b : {StatusBox::HoleCoins, StatusBox::CosFraudAlarm, StatusBox::SpainPins}) {
        setBox(b, e);
    }
    set(kSorterList, e && !class4);
    // These four boxes are always disabled; they only show what the device holds.
    for (StatusBox b : {StatusBox::GameConduit, StatusBox::InputGate, StatusBox::RejectSensor,
                        StatusBox::AntiRebound}) {
        setBox(b, false);
    }
    // These are always disabled, including multi-pulse output, all key modes, encryption, CRC16,
    // address and cash time.
    for (int controlId : {kMultiPulseId, kKeyOffId, kKeyMode1Id, kKeyMode2Id, kEncryptionId,
                          kCrc16Id, kAddressEdit, kAddressChange, kCashTimeEdit, kLabelMs}) {
        set(controlId, false);
    }
    setBox(StatusBox::AmpHFollowing, false);
    // AmpH following is also hidden, though its value still goes through the data exchange.
    Box(StatusBox::AmpHFollowing)->setVisible(false);
    setBox(StatusBox::LowInhibit, e && !class4);
    setBox(StatusBox::FraudBlock, e && !class4);
    setBox(StatusBox::AcceptMultiple, e && !class3);
    setBox(StatusBox::ManageFakes, e && !class3);
    // CosBlock follows the stored InputGate value, since the InputGate box itself is never
    // enabled.
    setBox(StatusBox::CosBlock, e && v.Box(StatusBox::InputGate) != 0);
    // Fast coin needs sorter preset 0, the game conduit set and a ccTalk mode field of 3.
    setBox(StatusBox::FastCoin,
           e && !class4 && v.sorterIndex == 0 && v.Box(StatusBox::GameConduit) != 0 && ccTalkField);
    setBox(StatusBox::Reject2Euro, e && !class4 && !class3 && v.sorterIndex == 15);
    setBox(StatusBox::SixtyFourCoins, e && cls == kClassFull && ccTalkField);
    setBox(StatusBox::MasterInhibitOnBoot, e && ccTalkField);
    setBox(StatusBox::Inhibited, e && ccTalkField);
    set(kInhibitSet, e && ccTalkField);
    set(kInhibitGet, e && ccTalkField);
    set(kParallelId, e && validator && class12);
    set(kWarningId, e && validator && class12);
    // Retrigger, the Tessivar-like option and the enabled coin need a class 1 or 2 validator in
    // warning output.
    const bool warning = e && validator && class12 && v.parallelMode == kWarning;
    setBox(StatusBox::ReTrigger, warning);
    setBox(StatusBox::TessivarLike, warning);
    set(kEnabledCoinEdit, warning);
    set(kLabelEnCoin, warning);
    setBox(StatusBox::BinaryOutput, e && parallelOrWarning);
    // Confida follows the stored BinaryOutput value, so it stays enabled while that value is set
    // even when the output mode disables BinaryOutput itself.
    const bool binary = e && v.Box(StatusBox::BinaryOutput) != 0;
    setBox(StatusBox::Confida, binary);
    setBox(StatusBox::Extended, binary && c.secondOptionWord);
    set(kParallelTimeEdit, e && parallelOrWarning);
    set(kKeyChange, e && parallelOrWarning && v.sorterIndex == 0 && v.keyMode != kKeyOff);
    // The watchdog needs a class 1 or 2 validator; its channel and frequency also need the box
    // set.
    const bool watchdog = e && validator && class12;
    setBox(StatusBox::WatchDog, watchdog);
    const bool watchdogOn = watchdog && v.Box(StatusBox::WatchDog) != 0;
    for (int controlId : {kChannelEdit, kLabelCh, kHalfHzId, kFixedId}) {
        set(controlId, watchdogOn);
    }
    set(kDeckOpenEdit, e && validator && class12 && c.deckOpenCredit);
    set(kChecksum8Id, e && !class4);
    for (int controlId :
         {kLabelInhibitTime, kLabelAlarm, kCosTimeEdit, kAlarmEdit, kStatusUpdate, kStatusText}) {
        set(controlId, e);
    }
    // The polling priority applies only in ccTalk mode.
    const bool polling = e && v.operatingMode == kModeCcTalk;
    set(kPollingEdit, polling);
    set(kLabelPollingUnit, polling);
    // The comms caption and counters are refreshed along with their enabling.
    ShowCommsStatus(e);
}

} // namespace qv4hd
