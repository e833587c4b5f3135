/*
 * Builds the Mode page of the reader window as a four-column grid of coloured group boxes, shows
 * the values of a CModeDialogModel in them and writes the user's edits back. The registration
 * below creates the model and then the page on it; InitPage fills the currency list, and ShowPage
 * shows the model's values and enables the controls. Handlers that touch the model run inside
 * WithModel and mostly call CollectEdits first, which checks every entry before it writes any.
 * Afterwards ShowModel shows the result again. Which controls are enabled comes from the model's
 * Enabling; the page keeps the greyed set and a few shown values (ISO text, Orvanta and
 * extended-reader flags) for handlers that run between reloads.
 */
#include "ui/ModePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <tuple>

#include <pluginsupport/SxGroupBox.h>

#include "model/Config.h"
#include "model/IsoCode.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderModels.h"
#include "ui/CashBoxDialog.h"
#include "ui/ChangeCurrencyDialog.h"
#include "ui/CodesDialog.h"
#include "ui/CurrencyListLoad.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "ui/ParallelMonoDialog.h"
#include "ui/ParallelMultiDialog.h"
#include "ui/PluginSettings.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/data_exchange.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

// Filter text id passed to both the save and the load file dialogs, which also share the "tlm"
// extension.
constexpr std::uint32_t kModeFilter = kIdsModeFilter;

// Registers the Mode slot with two factories: one makes the page's model, the other builds the
// page on a model handed back to it, which it casts to CModeDialogModel, so it must be given the
// model the first factory made.
const CTLNPageRegistration kModeRegistration(PageSlot::Mode,
                                             {[] { return std::make_unique<CModeDialogModel>(); },
                                              [](CPageModel& m) {
                                                  return new CTLNReaderTabDialog_ModeDialog(
                                                      static_cast<CModeDialogModel&>(m));
                                              }});

} // namespace

// Every control is tagged with its template control id through WithId, so the texts, the enabling
// and FindControl can later reach it by that id.
CTLNReaderTabDialog_ModeDialog::CTLNReaderTabDialog_ModeDialog(CModeDialogModel& model)
    : CTLNPage(kModePageTemplate, &model) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);

    // Identification.
    CSxGroupBox* ident = Box(mode_page::kIdentificationBox, QColor(0, 0, 255));
    // Makes a line edit on the page, tagged with the given id; the helpers below may reparent it
    // into its own group box.
    auto edit = [this](int id) { return WithId(new QLineEdit(this), id); };
    serial_ = edit(mode_page::kSerial);
    operator_ = edit(mode_page::kOperator);
    location_ = edit(mode_page::kLocation);
    machine_ = edit(mode_page::kMachine);
    machineSerial_ = edit(mode_page::kMachineSerial);
    AddLabelledRows(ident, {{mode_page::kSerialLabel, serial_},
                            {mode_page::kOperatorLabel, operator_},
                            {mode_page::kLocationLabel, location_},
                            {mode_page::kMachineLabel, machine_},
                            {mode_page::kMachineSerialLabel, machineSerial_}});
    serial_->setEnabled(false); // shown, never edited
    // Wide enough for the largest unsigned 32-bit number in decimal, plus 12 pixels, since the
    // reader serial is read back as a full 32-bit value.
    serial_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("4294967295")) + 12);

    CSxGroupBox* codes = Box(mode_page::kCodesChangeBox, QColor(115, 115, 255));
    auto* codesLayout = new QVBoxLayout(codes);
    codesLayout->setContentsMargins(6, 14, 6, 4);
    changeCodes_ = WithId(new QCheckBox(codes), mode_page::kChangeCodes);
    backupRestore_ = WithId(new QPushButton(codes), mode_page::kBackupRestore);
    codesLayout->addWidget(changeCodes_);
    codesLayout->addWidget(backupRestore_);

    CSxGroupBox* modeBox = Box(mode_page::kModeBox, QColor(255, 0, 0));
    auto* modeLayout = new QVBoxLayout(modeBox);
    modeLayout->setContentsMargins(6, 14, 6, 4);
    modeLayout->setSpacing(0);
    const int modeIds[] = {mode_page::kExecutive, mode_page::kMdb, mode_page::kOrvanta,
                           mode_page::kParallelMono, mode_page::kParallelMulti};
    // The index in modes_ is the mode choice that ApplyEnabling compares against r.modeChoice, so
    // the order of modeIds must match it.
    for (int i = 0; i < 5; ++i) {
        modes_[i] = WithId(new QRadioButton(modeBox), modeIds[i]);
        modeLayout->addWidget(modes_[i]);
    }

    // Puts one control alone in its own coloured box, moving it from the page into that box.
    auto single = [this](int boxId, const QColor& color, QWidget* control) {
        CSxGroupBox* box = Box(boxId, color);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 14, 6, 4);
        control->setParent(box);
        layout->addWidget(control);
        return box;
    };
    currency_ = WithId(new QComboBox(this), mode_page::kCurrency);
    maxRecharge_ = edit(mode_page::kMaxRecharge);
    baseValue_ = edit(mode_page::kBaseValue);
    rechargeUnit_ = edit(mode_page::kRechargeUnit);
    iso_ = edit(mode_page::kIso);
    mdbTimeout_ = edit(mode_page::kMdbTimeout);
    mdbAddress_ = WithId(new QComboBox(this), mode_page::kMdbAddress);
    // Index 0 is the low address and index 1 the high one; ShowModel and CollectEdits map
    // MdbAddressHigh to index 1 in both directions.
    mdbAddress_->addItems({QStringLiteral("0x10"), QStringLiteral("0x60")});
    CSxGroupBox* currencyBox = single(mode_page::kCurrencyBox, QColor(0, 255, 0), currency_);
    CSxGroupBox* maxBox = single(mode_page::kMaxRechargeBox, QColor(0, 190, 0), maxRecharge_);
    CSxGroupBox* baseBox = single(mode_page::kBaseValueBox, QColor(0, 125, 0), baseValue_);
    CSxGroupBox* unitBox = single(mode_page::kRechargeUnitBox, QColor(0, 65, 0), rechargeUnit_);
    CSxGroupBox* isoBox = single(mode_page::kIsoBox, QColor(0, 30, 0), iso_);
    CSxGroupBox* timeoutBox = single(mode_page::kMdbTimeoutBox, QColor(252, 3, 152), mdbTimeout_);
    CSxGroupBox* addressBox = single(mode_page::kMdbAddressBox, QColor(252, 3, 152), mdbAddress_);

    CSxGroupBox* vendingBox = Box(mode_page::kVendingBox, QColor(163, 154, 1));
    auto* vendingLayout = new QVBoxLayout(vendingBox);
    vendingLayout->setContentsMargins(6, 14, 6, 4);
    vendingLayout->setSpacing(0);
    const int vendingIds[] = {mode_page::kSingle, mode_page::kMultiple, mode_page::kMultipleTime};
    // The index passed to OnVendingRadio is the vending choice: 2 is the timed multiple vending
    // that enables the time field.
    for (int i = 0; i < 3; ++i) {
        vending_[i] = WithId(new QRadioButton(vendingBox), vendingIds[i]);
        vendingLayout->addWidget(vending_[i]);
        connect(vending_[i], &QRadioButton::clicked, this, [this, i] { OnVendingRadio(i); });
    }
    time_ = edit(mode_page::kTime);
    CSxGroupBox* timeBox = Box(mode_page::kTimeBox, QColor(163, 154, 1));
    auto* timeLayout = new QVBoxLayout(timeBox);
    timeLayout->setContentsMargins(6, 14, 6, 4);
    time_->setParent(timeBox);
    timeLayout->addWidget(time_);
    // The time box sits inside the vending box, below the three radios.
    timeBox->setParent(vendingBox);
    vendingLayout->addWidget(timeBox);

    CSxGroupBox* failureBox = Box(mode_page::kFailureBox, QColor(238, 147, 11));
    auto* failureLayout = new QVBoxLayout(failureBox);
    failureLayout->setContentsMargins(6, 14, 6, 4);
    failureLayout->setSpacing(0);
    // Index 1 stands for a non-zero vendingFailure, index 0 for zero, in ShowModel and
    // CollectEdits alike.
    failure_[0] = WithId(new QRadioButton(failureBox), mode_page::kKeepCredit);
    failure_[1] = WithId(new QRadioButton(failureBox), mode_page::kFailure);
    failureLayout->addWidget(failure_[0]);
    failureLayout->addWidget(failure_[1]);

    CSxGroupBox* keysBox = Box(mode_page::kKeysBox, QColor(203, 125, 10));
    auto* keysLayout = new QVBoxLayout(keysBox);
    keysLayout->setContentsMargins(6, 14, 6, 4);
    keysLayout->setSpacing(0);
    // In the order of KeyClass.
    const int keyIds[] = {mode_page::kKeyConfiguration, mode_page::kKeyRecharge,
                          mode_page::kKeyDiscount,      mode_page::kKeyVip,
                          mode_page::kKeyFree,          mode_page::kKeyBonus,
                          mode_page::kKeyMaintenance};
    // keys_[i] belongs to KeyClass value i; ShowModel and CollectEdits cast i straight to
    // KeyClass.
    for (int i = 0; i < kKeyClassCount; ++i) {
        keys_[i] = WithId(new QCheckBox(keysBox), keyIds[i]);
        keysLayout->addWidget(keys_[i]);
    }

    CSxGroupBox* priceBox = Box(mode_page::kPriceBox, QColor(184, 3, 21));
    auto* priceLayout = new QVBoxLayout(priceBox);
    priceLayout->setContentsMargins(6, 14, 6, 4);
    priceLayout->setSpacing(0);
    const int priceIds[] = {mode_page::kPriceExecutive, mode_page::kPriceSerial,
                            mode_page::kPriceHolding};
    // The radio index is the stored priceManagement value (0 to 2); OnPriceManagement also gets it
    // to enable the error box and tell the price model.
    for (int i = 0; i < 3; ++i) {
        price_[i] = WithId(new QRadioButton(priceBox), priceIds[i]);
        priceLayout->addWidget(price_[i]);
        connect(price_[i], &QRadioButton::clicked, this, [this, i] { OnPriceManagement(i); });
    }
    CSxGroupBox* errorBox = Box(mode_page::kPriceErrorBox, QColor(184, 3, 21));
    // The price-error box is nested in the price box, so it appears and is enabled under it; it is
    // enabled only for price choice 1.
    errorBox->setParent(priceBox);
    auto* errorLayout = new QVBoxLayout(errorBox);
    errorLayout->setContentsMargins(6, 14, 6, 4);
    errorLayout->setSpacing(0);
    priceError_[0] = WithId(new QRadioButton(errorBox), mode_page::kRefuseVending);
    priceError_[1] = WithId(new QRadioButton(errorBox), mode_page::kUseLastPrice);
    errorLayout->addWidget(priceError_[0]);
    errorLayout->addWidget(priceError_[1]);
    priceLayout->addWidget(errorBox);

    // Enable checkbox in column 0, the two bail-mode radios stacked in column 1, and the value box
    // spanning both rows in column 2.
    CSxGroupBox* bailBox = Box(mode_page::kBailBox, QColor(182, 146, 196));
    auto* bailLayout = new QGridLayout(bailBox);
    bailEnable_ = WithId(new QCheckBox(bailBox), mode_page::kBailEnable);
    bailMode_[0] = WithId(new QRadioButton(bailBox), mode_page::kBail);
    bailMode_[1] = WithId(new QRadioButton(bailBox), mode_page::kPreCharge);
    bailValue_ = edit(mode_page::kBailValue);
    CSxGroupBox* bailValueBox = Box(mode_page::kBailValueBox, QColor(182, 146, 196));
    bailValueBox->setParent(bailBox);
    auto* bailValueLayout = new QVBoxLayout(bailValueBox);
    bailValueLayout->setContentsMargins(6, 14, 6, 4);
    bailValue_->setParent(bailValueBox);
    bailValueLayout->addWidget(bailValue_);
    bailLayout->setContentsMargins(8, 14, 6, 4);
    bailLayout->setVerticalSpacing(0);
    bailLayout->addWidget(bailEnable_, 0, 0);
    bailLayout->addWidget(bailMode_[0], 0, 1);
    bailLayout->addWidget(bailMode_[1], 1, 1);
    bailLayout->addWidget(bailValueBox, 0, 2, 2, 1);

    CSxGroupBox* gorlundBox = Box(mode_page::kGorlundBox, QColor(215, 119, 163));
    auto* gorlundLayout = new QVBoxLayout(gorlundBox);
    gorlundLayout->setContentsMargins(6, 14, 6, 4);
    gorlund_ = WithId(new QCheckBox(gorlundBox), mode_page::kGorlund);
    gorlundLayout->addWidget(gorlund_);

    signalEmptyKey_ = WithId(new QCheckBox(this), mode_page::kSignalEmptyKey);
    changeCurrency_ = WithId(new QPushButton(this), mode_page::kChangeCurrency);
    parallelSettings_ = WithId(new QPushButton(this), mode_page::kParallelSettings);
    save_ = WithId(new QPushButton(this), mode_page::kSave);
    load_ = WithId(new QPushButton(this), mode_page::kLoad);

    // Four columns.
    grid->addWidget(ident, 0, 0, 2, 1);
    // Column 0 holds identification, code change and mode; column 1 the currency and amount boxes;
    // column 2 vending, failure and MDB; column 3 keys, price and Gorlund.
    grid->addWidget(codes, 2, 0);
    grid->addWidget(modeBox, 3, 0, 2, 1);
    grid->addWidget(currencyBox, 0, 1);
    grid->addWidget(maxBox, 1, 1);
    grid->addWidget(baseBox, 2, 1);
    grid->addWidget(unitBox, 3, 1);
    grid->addWidget(isoBox, 4, 1);
    grid->addWidget(vendingBox, 0, 2, 2, 1);
    grid->addWidget(failureBox, 2, 2);
    grid->addWidget(addressBox, 3, 2);
    grid->addWidget(timeoutBox, 4, 2);
    grid->addWidget(keysBox, 0, 3, 2, 1);
    // The price management with its price-error box needs more height than two rows give;
    // the Gorlund option takes what is left below it.
    auto* priceColumn = new QVBoxLayout;
    priceColumn->setSpacing(3);
    priceColumn->addWidget(priceBox, 1);
    priceColumn->addWidget(gorlundBox);
    // The price column spans rows 2 to 4 of column 3, with the price box taking the stretch.
    grid->addLayout(priceColumn, 2, 3, 3, 1);
    // Row 5 holds the bail box across the first two columns and the check box and buttons across
    // the last two.
    grid->addWidget(bailBox, 5, 0, 1, 2);
    auto* buttons = new QGridLayout;
    buttons->setVerticalSpacing(1);
    buttons->addWidget(signalEmptyKey_, 0, 0, 1, 2);
    buttons->addWidget(changeCurrency_, 1, 0);
    buttons->addWidget(parallelSettings_, 1, 1);
    buttons->addWidget(save_, 2, 0);
    buttons->addWidget(load_, 2, 1);
    grid->addLayout(buttons, 5, 2, 1, 2);
    // Column stretch 3:2:3:3, so the column of single-field boxes grows least.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 3);

    // Runs after every control has been tagged, so each id gets its text; a satellite's texts come
    // first when one is set.
    KeySystemResources().ApplyDialogTexts(this, kModePageTemplate);
    // Captions are fitted only now, since their width depends on the texts just applied.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* box = dynamic_cast<CSxGroupBox*>(child)) {
            FitCaptionWidth(box);
        }
    }

    connect(changeCodes_, &QCheckBox::clicked, this,
            &CTLNReaderTabDialog_ModeDialog::OnChangeCodes);
    connect(backupRestore_, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_ModeDialog::OnBackupRestoreCodes);
    // Only the Executive and MDB radios are connected; the other three mode radios have no
    // handler.
    for (QRadioButton* radio : {modes_[0], modes_[1]}) {
        connect(radio, &QRadioButton::clicked, this, &CTLNReaderTabDialog_ModeDialog::OnModeRadio);
    }
    connect(bailEnable_, &QCheckBox::clicked, this, &CTLNReaderTabDialog_ModeDialog::OnBailEnable);
    connect(changeCurrency_, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_ModeDialog::OnChangeCurrency);
    connect(parallelSettings_, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_ModeDialog::OnParallelSettings);
    connect(save_, &QPushButton::clicked, this, &CTLNReaderTabDialog_ModeDialog::SaveModeFile);
    connect(load_, &QPushButton::clicked, this, &CTLNReaderTabDialog_ModeDialog::OnLoad);
    // Typing in the ISO field arms the focus warning again; ShowModel blocks this signal while it
    // sets the text itself.
    connect(iso_, &QLineEdit::textChanged, this, [this] { isoWarningShown_ = false; });
    // In Orvanta mode the codes typed here are checked as they are typed.
    const std::tuple<QLineEdit*, std::uint32_t, std::uint32_t> typedCodes[] = {
        {operator_, 65535, kIdsSetTo65535},
        {location_, 65535, kIdsSetTo65535},
        {machine_, 255, kIdsSetTo255}};
    // The init-captures copy the limit and warning id into each lambda; before C++20 a lambda
    // cannot capture structured bindings directly.
    for (const auto& [field, maximum, warning] : typedCodes) {
        connect(field, &QLineEdit::textEdited, this,
                [this, maximum = maximum, warning = warning](const QString& text) {
                    OnOrvantaCodeEdited(text, maximum, warning);
                });
    }
    // Focus-in on the ISO field reaches eventFilter, which shows the ISO warning.
    iso_->installEventFilter(this);
    // Everything starts greyed (and greyed_ is filled) until ShowPage enables the controls that
    // fit the model.
    EnableControls(false);
}

CTLNReaderTabDialog_ModeDialog::~CTLNReaderTabDialog_ModeDialog() = default;

// Every group box of the page is made here with the same page template and the same two extra
// arguments; only id and colour differ.
CSxGroupBox* CTLNReaderTabDialog_ModeDialog::Box(int id, const QColor& color) {
    return ColouredGroupBox(this, kModePageTemplate, id, color, 700, 2);
}

// Prefers the currency list path from the window's plug-in settings, falling back to
// currencyListPath_ when the window or its settings are absent.
void CTLNReaderTabDialog_ModeDialog::InitPage() {
    std::string path = currencyListPath_;
    if (CTolvaneNewDialog* window = Window(); window != nullptr && window->PluginSettings()) {
        path = window->PluginSettings()->CurrencyListPath();
    }
    // The loaded names are stored in the model first and the combo is filled from the model's
    // list, so the combo shows what the model kept.
    auto names = LoadCurrencyList(this, path, currencyListSaid_);
    ModeModel().SetCurrencyNames(names);
    currency_->clear();
    for (const std::string& name : ModeModel().CurrencyNames()) {
        currency_->addItem(Q(name));
    }
}

// Always returns true: the page can always be shown.
bool CTLNReaderTabDialog_ModeDialog::ShowPage() {
    // Refills the combo only if it is empty while the model has names, so a fill done in InitPage
    // is not doubled.
    if (currency_->count() == 0 && !ModeModel().CurrencyNames().empty()) {
        for (const std::string& name : ModeModel().CurrencyNames()) {
            currency_->addItem(Q(name));
        }
    }
    // Values are shown before the enabling is applied, since ApplyEnabling checks the mode radios
    // itself.
    ShowModel();
    EnableControls(true);
    // A file loaded by Init Device's production set-up: its warnings once the pages show.
    if (auto report = ModeModel().TakeUnshownLoad()) {
        // The report is copied into the lambda; a zero-delay single shot shows its message boxes
        // after control returns to the event loop instead of while the page is still being shown.
        QTimer::singleShot(0, this, [this, report = *report] { ShowLoadMessages(report); });
    }
    return true;
}

namespace {

// The ISO currency code as the page shows it: its three digits, or the reader's own word in hex
// where that word is no code. A word whose low digits only look like a code is shown as the
// word too: shown as that code, the reader would seem to hold it, and typing it would change
// nothing.
QString IsoCodeText(std::uint32_t code) {
    // Without a reader's own word the code shows as plain decimal; with one it shows as "0x" and
    // four upper-case hex digits, e.g. a word of 0x3e8 shows as "0x03E8".
    const std::optional<std::uint16_t> word = ReaderOwnIsoWord(code);
    if (!word) {
        return QString::number(code);
    }
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(*word, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Copies the model's values into every control, then records what was shown: the ISO text, and
// whether the reader is extended and in Orvanta mode.
void CTLNReaderTabDialog_ModeDialog::ShowModel() {
    CModeDialogModel& m = ModeModel();
    const CModeValues& v = m.Values();
    // Keeps setText on the ISO field from running its textChanged handler while the page loads its
    // own value.
    const QSignalBlocker blockIso(iso_);
    serial_->setText(QString::number(v.readerSerial));
    if (tolvaneSettings.MassProduction != 0) {
        // Mass production numbers readers on from the serial shown last (stored with the
        // plug-in's settings the next time they are saved).
        tolvaneSettings.TL_Serial = v.readerSerial;
    }
    operator_->setText(QString::number(v.operatorCode));
    location_->setText(QString::number(v.locationCode));
    machine_->setText(QString::number(v.machineCode));
    machineSerial_->setText(QString::number(v.machineSerial));
    changeCodes_->setChecked(v.changeCodes != 0);
    // The four amounts come from the model already formatted as text, and go back as text in
    // CollectEdits.
    const ModeAmountTexts amounts = m.AmountTexts();
    maxRecharge_->setText(Q(amounts.maxRecharge));
    baseValue_->setText(Q(amounts.baseValue));
    rechargeUnit_->setText(Q(amounts.rechargeUnit));
    bailValue_->setText(Q(amounts.bailValue));
    iso_->setText(IsoCodeText(v.isoCurrencyCode));
    // CollectEdits compares the field against this text to tell whether the user typed a new ISO
    // code.
    shownIso_ = iso_->text();
    isoWarningShown_ = false;
    time_->setText(QString::number(v.multiTime));
    mdbTimeout_->setText(QString::number(v.mdbTimeout));
    const int choice = m.VendingChoice();
    for (int i = 0; i < 3; ++i) {
        vending_[i]->setChecked(i == choice);
    }
    // Both sides of the option pair are set through one index: checking one radio unchecks the
    // other, since both share a parent.
    failure_[v.vendingFailure != 0 ? 1 : 0]->setChecked(true);
    for (int i = 0; i < kKeyClassCount; ++i) {
        keys_[i]->setChecked(m.KeyEnabled(static_cast<KeyClass>(i)));
    }
    // A priceManagement of 3 or more leaves the price radios as they were.
    if (v.priceManagement < 3) {
        price_[v.priceManagement]->setChecked(true);
    }
    priceError_[v.priceError != 0 ? 1 : 0]->setChecked(true);
    bailEnable_->setChecked(v.bailEnable != 0);
    bailMode_[v.bailMode != 0 ? 1 : 0]->setChecked(true);
    gorlund_->setChecked(v.gorlundCompatible != 0);
    signalEmptyKey_->setChecked(v.signalEmptyKey != 0);
    // Index 1 is the high MDB address in the combo built by the constructor.
    mdbAddress_->setCurrentIndex(m.MdbAddressHigh() ? 1 : 0);
    // A stored index beyond the loaded list selects nothing (-1) rather than a wrong currency.
    currency_->setCurrentIndex(v.currencyIndex < currency_->count() ? v.currencyIndex : -1);
    // What the handlers between two reloads need of the model, taken while it is this thread's.
    shownExtendedReader_ = m.Reader().extendedReader;
    shownOrvanta_ = m.IsModBusReader() && v.operatingMode == kModBusModeOrvanta;
    // Called last, since the caption depends on shownExtendedReader_ and on the price radio
    // checked just above.
    SetMaxRechargeCaption();
}

// The max-recharge box shows the cashless caption only for an extended reader with price choice 0
// checked; the caption is refitted since its length changes.
void CTLNReaderTabDialog_ModeDialog::SetMaxRechargeCaption() {
    const bool cashless = shownExtendedReader_ && price_[0]->isChecked();
    if (auto* box =
            dynamic_cast<CSxGroupBox*>(uikit::FindControl(this, mode_page::kMaxRechargeBox))) {
        box->SetText(Text(cashless ? kIdsMaxCashCashless : kIdsMaxRecharge));
        FitCaptionWidth(box);
    }
}

// Greys the page again with the set saved by the last EnableControls, without reading the model.
void CTLNReaderTabDialog_ModeDialog::DisableControls() {
    ApplyEnabling(greyed_, false);
}

void CTLNReaderTabDialog_ModeDialog::EnableControls(bool e) {
    // Only while the model is this thread's (the token held, or no worker running yet).
    const CModeDialogModel& m = ModeModel();
    // The greyed set is computed and kept on every call so that DisableControls can apply it later
    // with no access to the model.
    greyed_ = m.Enabling(false);
    ApplyEnabling(e ? m.Enabling(true) : greyed_, e);
}

// Applies one enabling set to the page's boxes and controls; e is true when the enabled set is
// applied and then also enables the mode box.
void CTLNReaderTabDialog_ModeDialog::ApplyEnabling(const ModeEnabling& r, bool e) {
    // A missing control id is skipped silently.
    auto box = [this](int id, bool on) {
        if (QWidget* w = uikit::FindControl(this, id)) {
            w->setEnabled(on);
        }
    };
    box(mode_page::kIdentificationBox, r.identification);
    // The serial stays read-only even when the identification box is enabled.
    serial_->setEnabled(false);
    box(mode_page::kCodesChangeBox, r.codesChange);
    backupRestore_->setEnabled(r.backupRestoreCodes);
    box(mode_page::kModeBox, e);
    for (int i = 0; i < 5; ++i) {
        // An auto-exclusive radio that is checked cannot be unchecked by setChecked(false), so
        // exclusivity is turned off while the check is set; if modeChoice matches no radio, all
        // five end up unchecked.
        modes_[i]->setAutoExclusive(false);
        modes_[i]->setChecked(i == r.modeChoice);
        modes_[i]->setAutoExclusive(true);
        // Only the radio of the current mode can ever be enabled, and only when the set allows the
        // mode radio.
        modes_[i]->setEnabled(i == r.modeChoice && r.modeRadio);
    }
    box(mode_page::kCurrencyBox, r.currency);
    box(mode_page::kMaxRechargeBox, r.maxRecharge);
    box(mode_page::kBaseValueBox, r.baseValue);
    box(mode_page::kRechargeUnitBox, r.rechargeUnit);
    box(mode_page::kIsoBox, r.isoCode);
    box(mode_page::kMdbAddressBox, r.mdb);
    box(mode_page::kMdbTimeoutBox, r.mdb);
    box(mode_page::kVendingBox, r.vendingMode);
    box(mode_page::kTimeBox, r.vendingTime);
    box(mode_page::kFailureBox, r.vendingFailure);
    box(mode_page::kKeysBox, r.keysBox);
    for (int i = 0; i < kKeyClassCount; ++i) {
        keys_[i]->setEnabled(r.keys[i]);
    }
    box(mode_page::kPriceBox, r.priceManagement);
    box(mode_page::kPriceErrorBox, r.priceError);
    // The one button opens the parallel or the Orvanta settings; the set decides whether it shows
    // and which caption it gets.
    parallelSettings_->setVisible(r.settingsButtonShown);
    parallelSettings_->setText(
        Text(r.settingsButtonIsOrvanta ? kIdsOrvantaSettings : kIdsParallelSettings));
    box(mode_page::kBailBox, r.bail);
    // Bail mode and bail value follow bailDetails, apart from the bail box itself.
    for (QWidget* w : {static_cast<QWidget*>(bailMode_[0]), static_cast<QWidget*>(bailMode_[1]),
                       uikit::FindControl(this, mode_page::kBailValueBox)}) {
        w->setEnabled(r.bailDetails);
    }
    box(mode_page::kGorlundBox, r.gorlund);
    save_->setEnabled(r.saveLoad);
    load_->setEnabled(r.saveLoad);
    changeCurrency_->setEnabled(r.changeCurrency);
    signalEmptyKey_->setEnabled(r.signalEmptyKey);
}

// Names a field for the amount-change messages: its box caption, with the parent box or dialog
// prepended where the field sits inside one; any other control gives an empty name.
QString CTLNReaderTabDialog_ModeDialog::FieldName(const FieldPlace& place) const {
    switch (place.control) {
    case mode_page::kMaxRecharge:
        return FieldCaption(kModePageTemplate, mode_page::kMaxRechargeBox);
    case mode_page::kRechargeUnit:
        return FieldCaption(kModePageTemplate, mode_page::kRechargeUnitBox);
    case mode_page::kBailValue:
        return FieldCaption(kModePageTemplate, mode_page::kBailBox) + QStringLiteral(", ") +
               FieldCaption(kModePageTemplate, mode_page::kBailValueBox);
    case mono_dialog::kMaxCash:
        // Edited in the mono-price settings dialog, held with this page's values.
        return Text(kIdsParallelSettings) + QStringLiteral(", ") +
               FieldCaption(kParallelMonoTemplate, mono_dialog::kMaxCashBox);
    default:
        return {};
    }
}

// Returns false and leaves the model as it was when any entry is refused; on success every
// control's value is in the model.
bool CTLNReaderTabDialog_ModeDialog::CollectEdits() {
    CModeDialogModel& m = ModeModel();
    // A copy of the values taken before any change, restored if the model refuses an amount after
    // taking some of them.
    const CModeValues before = m.Values();
    CModeValues v = before;
    // Every entry is checked before anything reaches the model: a refused one leaves the
    // model as it was, so nothing of this page is written or saved.
    uikit::CDataExchange dx(this, true);
    // Each value starts as the model's own, so the DDX calls only replace what they accept.
    std::uint32_t location = v.locationCode, machine = v.machineCode, op = v.operatorCode;
    std::uint32_t machineSerial = v.machineSerial, readerSerial = v.readerSerial;
    std::uint32_t multiTime = v.multiTime, mdbTimeout = v.mdbTimeout, iso = v.isoCurrencyCode;
    // With the ranges given, a refused entry marks dx as failed; the ranges also let the casts
    // below to 16 and 8 bits keep every value.
    uikit::DDX_Text(dx, location_, location, 0u, 65535u);
    uikit::DDX_Text(dx, machine_, machine, 0u, 255u);
    uikit::DDX_Text(dx, operator_, op, 0u, 65535u);
    // Init Device sends the serial shown here back to the reader.
    uikit::DDX_Text(dx, serial_, readerSerial);
    uikit::DDX_Text(dx, machineSerial_, machineSerial);
    uikit::DDX_Text(dx, time_, multiTime, 0u, 65535u);
    uikit::DDX_Text(dx, mdbTimeout_, mdbTimeout, 0u, 255u);
    // A code left as shown stays the reader's own, whatever form its word has; a typed one is a
    // code of 1 to 999.
    if (iso_->text() != shownIso_) {
        // Checked only when the text differs from the one shown: e.g. "0x03E8" left alone keeps
        // the stored code, while a typed "978" must be between 1 and 999.
        uikit::DDX_Text(dx, iso_, iso, 1u, 999u);
    }
    // Nothing has reached the model yet at this point.
    if (dx.Failed()) {
        return false;
    }
    const ModeAmountTexts texts{
        maxRecharge_->text().trimmed().toStdString(), baseValue_->text().trimmed().toStdString(),
        rechargeUnit_->text().trimmed().toStdString(), bailValue_->text().trimmed().toStdString()};
    // SetAmountTexts answers with the first refused field, if any, and its allowed range, which
    // goes into the message.
    if (const auto refused = m.SetAmountTexts(texts)) {
        // In the order of ModeAmountTexts, so refused->field indexes the right edit.
        QLineEdit* const fields[] = {maxRecharge_, baseValue_, rechargeUnit_, bailValue_};
        dx.Fail(fields[refused->field],
                Text(kIdsEnterNumber).arg(Q(refused->minimum), Q(refused->maximum)));
        // Undoes whatever the model took from the amounts before refusing.
        m.Values() = before;
        return false;
    }
    CModeValues& out = m.Values();
    out.locationCode = static_cast<std::uint16_t>(location);
    out.machineCode = static_cast<std::uint16_t>(machine);
    out.operatorCode = static_cast<std::uint16_t>(op);
    out.readerSerial = readerSerial;
    out.machineSerial = machineSerial;
    out.mdbTimeout = static_cast<std::uint8_t>(mdbTimeout);
    out.isoCurrencyCode = iso;
    out.changeCodes = changeCodes_->isChecked() ? 1 : 0;
    // -1 when no vending radio is checked; with several checked, the last one would win.
    int choice = -1;
    for (int i = 0; i < 3; ++i) {
        if (vending_[i]->isChecked()) {
            choice = i;
        }
    }
    // The timed vending value goes with the choice, narrowed to 16 bits after the 0–65535 check
    // above.
    m.SetVendingChoice(choice, static_cast<std::uint16_t>(multiTime));
    out.vendingFailure = failure_[1]->isChecked() ? 1 : 0;
    for (int i = 0; i < kKeyClassCount; ++i) {
        // A greyed key whose box matches the model is not written again; an enabled one, or one
        // whose box differs, is.
        if (keys_[i]->isEnabled() || keys_[i]->isChecked() != m.KeyEnabled(KeyClass(i))) {
            m.SetKeyEnabled(static_cast<KeyClass>(i), keys_[i]->isChecked());
        }
    }
    // priceManagement keeps its value when no price radio is checked.
    for (int i = 0; i < 3; ++i) {
        if (price_[i]->isChecked()) {
            out.priceManagement = static_cast<std::uint32_t>(i);
        }
    }
    out.priceError = priceError_[1]->isChecked() ? 1 : 0;
    out.bailEnable = bailEnable_->isChecked() ? 1 : 0;
    out.bailMode = bailMode_[1]->isChecked() ? 1 : 0;
    out.gorlundCompatible = gorlund_->isChecked() ? 1 : 0;
    out.signalEmptyKey = signalEmptyKey_->isChecked() ? 1 : 0;
    m.SetMdbAddressHigh(mdbAddress_->currentIndex() == 1);
    // The combo index is passed as it stands, -1 when nothing is selected.
    m.SetCurrencySelection(currency_->currentIndex());
    return true;
}

// ---- Handlers ----

void CTLNReaderTabDialog_ModeDialog::OnChangeCodes() {
    // Only turning the option on asks for confirmation; any answer but Yes unchecks it again.
    if (changeCodes_->isChecked() &&
        uikit::MessageBox(this, KeySystemResources(), kIdsChangeCodesWarning,
                          uikit::MsgButtons::YesNo, uikit::MsgIcon::Information) != uikit::IDYES) {
        changeCodes_->setChecked(false);
    }
    // The backup/restore button follows the checkbox as it ends up.
    backupRestore_->setEnabled(changeCodes_->isChecked());
}

// Collects the page first so the dialog starts from the codes as typed; a failed check opens no
// dialog.
void CTLNReaderTabDialog_ModeDialog::OnBackupRestoreCodes() {
    WithModel([this] {
        if (!CollectEdits()) {
            return;
        }
        CModeValues& v = ModeModel().Values();
        CBackupRestoreCodesDialog dialog(this);
        dialog.currentLocation = v.locationCode;
        dialog.currentMachine = v.machineCode;
        dialog.currentOperator = v.operatorCode;
        dialog.oldLocation = v.oldLocationCode;
        dialog.oldMachine = v.oldMachineCode;
        dialog.oldOperator = v.oldOperatorCode;
        // On cancel the model keeps the collected edits but the codes are unchanged.
        if (dialog.DoModal() != uikit::IDOK) {
            return;
        }
        v.locationCode = static_cast<std::uint16_t>(dialog.currentLocation);
        v.machineCode = static_cast<std::uint16_t>(dialog.currentMachine);
        v.operatorCode = static_cast<std::uint16_t>(dialog.currentOperator);
        v.oldLocationCode = static_cast<std::uint16_t>(dialog.oldLocation);
        v.oldMachineCode = static_cast<std::uint16_t>(dialog.oldMachine);
        v.oldOperatorCode = static_cast<std::uint16_t>(dialog.oldOperator);
        // Shows the codes as the dialog left them.
        ShowModel();
    });
}

void CTLNReaderTabDialog_ModeDialog::OnModeRadio() {
    // Only the radio of the reader's own mode is enabled: the handlers re-run the enabling
    // and hand the MDB or Executive mode to the sibling pages.
    WithModel([this] {
        // A refused entry stops the whole mode change, including the hand-over to the sibling
        // pages.
        if (CollectEdits()) {
            ShowModel();
            EnableControls(true);
            if (CTolvaneNewDialog* window = Window()) {
                // The other pages get the operating mode from the model after the edits are
                // collected.
                window->Models().SetOperatingMode(ModeModel().Values().operatingMode);
                window->ReaderPage()->FollowReaderSizes();
            }
        }
    });
}

// Timed multiple vending (choice 2) sets the time to 1 and enables its box; the other choices set
// it to 0 and grey the box.
void CTLNReaderTabDialog_ModeDialog::OnVendingRadio(int choice) {
    if (choice == 2) {
        time_->setText(QStringLiteral("1"));
    } else {
        time_->setText(QStringLiteral("0"));
    }
    if (QWidget* box = uikit::FindControl(this, mode_page::kTimeBox)) {
        box->setEnabled(choice == 2);
    }
}

// Price choice 1 alone enables the price-error box; the caption is refreshed since it depends on
// choice 0.
void CTLNReaderTabDialog_ModeDialog::OnPriceManagement(int choice) {
    if (QWidget* box = uikit::FindControl(this, mode_page::kPriceErrorBox)) {
        box->setEnabled(choice == 1);
    }
    SetMaxRechargeCaption();
    // The price model gets the new choice at once, without collecting the page.
    WithModel([this, choice] {
        if (CTolvaneNewDialog* window = Window()) {
            if (CPriceModel* price = window->Models().Price()) {
                price->SetPriceManagement(static_cast<std::uint32_t>(choice));
            }
        }
    });
}

// The bail details follow the checkbox at once, and the flag goes straight into the model and is
// handed over to the other pages without collecting the rest of the page.
void CTLNReaderTabDialog_ModeDialog::OnBailEnable() {
    const bool on = bailEnable_->isChecked();
    bailMode_[0]->setEnabled(on);
    bailMode_[1]->setEnabled(on);
    uikit::FindControl(this, mode_page::kBailValueBox)->setEnabled(on);
    WithModel([this, on] {
        ModeModel().Values().bailEnable = on ? 1 : 0;
        if (CTolvaneNewDialog* window = Window()) {
            window->Models().HandOverModeValues(false);
        }
    });
}

// Warns while the user types only when the page shows an Orvanta mode; text that is not a number,
// including empty text, raises no warning.
void CTLNReaderTabDialog_ModeDialog::OnOrvantaCodeEdited(const QString& text, std::uint32_t maximum,
                                                         std::uint32_t warningId) {
    if (!shownOrvanta_) {
        return;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // Checked on each keystroke: for the operator code "7000" passes and the next "0" (70000 >
    // 65535) shows the warning.
    if (ok && value > maximum) {
        uikit::MessageBox(this, KeySystemResources(), warningId);
    }
}

void CTLNReaderTabDialog_ModeDialog::OnIsoCodeFocus() {
    // The warning shows once per focus until the field is typed in or the page is shown again.
    if (!isoWarningShown_) {
        isoWarningShown_ = true;
        uikit::MessageBox(this, KeySystemResources(), kIdsIsoCodeWarning);
    }
}

bool CTLNReaderTabDialog_ModeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == iso_ && event->type() == QEvent::FocusIn) {
        OnIsoCodeFocus();
    }
    // The event is always passed on: focus still moves to the field.
    return CTLNPage::eventFilter(watched, event);
}

// Collects the page, then opens the exchange dialog on a snapshot of the model's exchange values.
void CTLNReaderTabDialog_ModeDialog::OnChangeCurrency() {
    WithModel([this] {
        if (!CollectEdits()) {
            return;
        }
        CModeDialogModel& m = ModeModel();
        // Kept as the snapshot so the model can tell what the user changed in the dialog.
        const CurrencyExchangeDialogValues shown = m.ExchangeDialogValues();
        CTLNChangeCurrencyDialog dialog(this);
        dialog.SetValues(shown, currency_->currentText());
        dialog.SetCurrencyNames(m.CurrencyNames());
        // A refused value leaves the model as it was and the dialog open.
        dialog.SetTake([&m, &shown](const CurrencyExchangeDialogValues& typed) {
            return m.ApplyExchangeDialog(shown, typed);
        });
        // m and shown are captured by reference; both live until DoModal has returned.
        dialog.DoModal();
    });
}

// Opens the settings dialog of the current mode: Orvanta for ModBus readers, mono or multi for the
// others; other modes return before anything is collected.
void CTLNReaderTabDialog_ModeDialog::OnParallelSettings() {
    WithModel([this] {
        const CModeDialogModel& m = ModeModel();
        const std::uint16_t mode = m.Values().operatingMode;
        if (m.IsModBusReader()
                ? mode != kModBusModeOrvanta
                : mode != kLegacyModeParallelMono && mode != kLegacyModeParallelMulti) {
            return; // no settings dialog for this mode
        }
        // Collected only once a dialog will open, so it starts from the values as typed.
        if (!CollectEdits()) {
            return;
        }
        if (m.IsModBusReader()) {
            RunOrvantaSettings();
        } else if (mode == kLegacyModeParallelMono) {
            RunParallelMonoSettings();
        } else {
            RunParallelMultiSettings();
        }
    });
}

void CTLNReaderTabDialog_ModeDialog::RunParallelMonoSettings() {
    CModeDialogModel& m = ModeModel();
    // Built from the page's values and vending choice; only OK writes the settings back.
    CTLNReaderTabDialog_ParallelMonoDialog dialog(MonoSettingsOf(m.Values(), m.VendingChoice()),
                                                  this);
    if (dialog.DoModal() == uikit::IDOK) {
        // The vending choice is only read by the dialog: the page keeps its own.
        TakeMonoSettings(dialog.Settings(), m.Values());
    }
}

// Only OK writes the multi-price settings back into the model.
void CTLNReaderTabDialog_ModeDialog::RunParallelMultiSettings() {
    CModeDialogModel& m = ModeModel();
    CTLNReaderTabDialog_ParallelMultiDialog dialog(MultiSettingsOf(m.Values()), this);
    if (dialog.DoModal() == uikit::IDOK) {
        TakeMultiSettings(dialog.Settings(), m.Values());
    }
}

// Fills the cash-box dialog from the model and writes back only on OK.
void CTLNReaderTabDialog_ModeDialog::RunOrvantaSettings() {
    CModeValues& v = ModeModel().Values();
    CTLNReaderTabDialog_CashBoxDialog dialog(this);
    dialog.languageIndex = v.cashBoxLanguage;
    dialog.binaryMode = v.cashBoxBinaryMode != 0 ? 1 : 0;
    // Only the low byte of the multiplier is shown.
    dialog.multiplier = static_cast<std::uint8_t>(v.cashBoxMultiplier & 0xFF);
    // Bit i of the stored levels is input i: e.g. 0x05 sets inputs 0 and 2.
    for (int i = 0; i < 8; ++i) {
        dialog.inputLevel[i] = (v.cashBoxInputLevels >> i) & 1;
    }
    if (dialog.DoModal() != uikit::IDOK) {
        return;
    }
    v.cashBoxLanguage = dialog.languageIndex;
    v.cashBoxBinaryMode = static_cast<std::uint32_t>(dialog.binaryMode);
    v.cashBoxMultiplier = dialog.multiplier;
    std::uint8_t levels = 0;
    for (int i = 0; i < 8; ++i) {
        // Only a value of exactly 1 sets the bit; anything else clears it.
        levels |= static_cast<std::uint8_t>((dialog.inputLevel[i] == 1 ? 1 : 0) << i);
    }
    v.cashBoxInputLevels = levels;
}

// Collects, asks whether to keep amounts the reader would round, then asks for a path and saves.
void CTLNReaderTabDialog_ModeDialog::SaveModeFile() {
    WithModel([this] {
        if (!CollectEdits()) {
            return; // a refused entry stops the save
        }
        CModeDialogModel& m = ModeModel();
        // The file gets the amounts as the reader would: one they change is named first.
        if (!m.RoundedAmounts().empty() &&
            uikit::MessageBox(
                this,
                Text(kIdsAmountsChangeSaveQuestion).arg(ChangedAmountLines(m.RoundedAmounts())),
                uikit::MsgButtons::YesNo, uikit::MsgIcon::Warning) != uikit::IDYES) {
            return;
        }
        // The suggested name comes from the device kind and operating mode; cancelling the dialog
        // saves nothing.
        const auto path = AskSettingsFileToSave(
            this, kModeFilter, "tlm",
            CModeDialogModel::ModeNameId(m.Reader().deviceKind, m.Values().operatingMode));
        if (!path) {
            return;
        }
        std::string error;
        // A failed save reports the error text the model returns.
        if (!m.SaveSettingsFile(*path, &error)) {
            ShowSaveFailure(this, error);
        }
    });
}

// Asks for the file before WithModel, so the file dialog runs outside it.
void CTLNReaderTabDialog_ModeDialog::OnLoad() {
    const auto path = AskSettingsFileToLoad(this, kModeFilter, "tlm");
    if (!path) {
        return;
    }
    WithModel([this, file = *path] {
        CModeDialogModel& m = ModeModel();
        // The report of this load is taken once, so ShowPage does not show it a second time.
        m.LoadSettingsFile(file);
        if (const auto report = m.TakeUnshownLoad()) {
            ShowLoadMessages(*report);
            // A refused value is also named with its file.
            if (report->refused) {
                ShowFileValueRefused(this, file, *report->refused);
            }
        }
        // A file that did not open, or that held a refused value, leaves the page and the other
        // pages as they were.
        if (!m.LastLoad().opened || m.LastLoad().refused) {
            return;
        }
        // In mass production the loaded file is remembered and the configuration saved at once.
        if (tolvaneSettings.MassProduction != 0) {
            tolvaneSettings.ProductionModeFile = file;
            CConfig().Save();
        }
        ShowModel();
        EnableControls(true);
        if (CTolvaneNewDialog* window = Window()) {
            // The other pages get the loaded values, and the reader page adjusts its sizes to
            // them.
            window->Models().HandOverModeValues(true);
            window->ReaderPage()->FollowReaderSizes();
        }
    });
}

// Shows the warnings of one load in a fixed order: wrong device kind, other mode, missing
// elements, then amounts changed; an unopened file shows none.
void CTLNReaderTabDialog_ModeDialog::ShowLoadMessages(const ModeLoadReport& report) {
    if (!report.opened) {
        return;
    }
    if (report.incompatibleKind) {
        uikit::MessageBox(this, KeySystemResources(), kIdsIncompatibleModeFile);
    }
    if (report.otherMode) {
        uikit::MessageBox(this, KeySystemResources(), kIdsOtherModeFile);
    }
    ShowMissingElements(this, report.missing);
    if (!report.changed.empty()) {
        uikit::MessageBox(this,
                          Text(kIdsFileAmountsChanged).arg(ChangedAmountLines(report.changed)),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    }
}

QString
CTLNReaderTabDialog_ModeDialog::ChangedAmountLines(const std::vector<AmountChange>& changed) const {
    // Each change is named through FieldName, so a field outside this page is named with its
    // dialog.
    return AmountChangeLines(changed, [this](const AmountChange& c) { return FieldName(c.place); });
}

} // namespace tolvane
