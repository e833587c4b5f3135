#include "ui/KeyPage.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <platform/decimal_text.h>
#include <pluginsupport/SxGroupBox.h>

#include "model/Config.h"
#include "model/KeySystemTextIds.h"
#include "ui/CurrencyListLoad.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "ui/PluginSettings.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

const CTLNPageRegistration kKeyRegistration(
    PageSlot::Key,
    {[] { return std::make_unique<CKeyPageModel>(); },
     [](CPageModel& m) { return new CTLNKeyTabDialog(static_cast<CKeyPageModel&>(m)); }});

QString PrivilegeText(Privilege p) {
    return Text(kIdsPrivilegeFirst + static_cast<std::uint32_t>(p));
}

} // namespace

CTLNKeyTabDialog::CTLNKeyTabDialog(CKeyPageModel& model) : CTLNKeyPage(model) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    auto box = [this](int id, const QColor& colour) {
        return ColouredGroupBox(this, kKeyPageTemplate, id, colour, 700, 2);
    };
    auto edit = [this](int id) { return WithId(new QLineEdit(this), id); };

    CSxGroupBox* ident = box(key_page::kIdentificationBox, QColor(0, 0, 255));
    serial_ = edit(key_page::kSerial);
    operator_ = edit(key_page::kOperator);
    location_ = edit(key_page::kLocation);
    machine_ = edit(key_page::kMachine);
    AddLabelledRows(ident, {{key_page::kSerialLabel, serial_},
                            {key_page::kOperatorLabel, operator_},
                            {key_page::kLocationLabel, location_},
                            {key_page::kMachineLabel, machine_}});

    CSxGroupBox* currencyBox = box(key_page::kCurrencyBox, QColor(0, 255, 0));
    auto* currencyLayout = new QVBoxLayout(currencyBox);
    currencyLayout->setContentsMargins(6, 14, 6, 4);
    currency_ = WithId(new QComboBox(currencyBox), key_page::kCurrency);
    currencyLayout->addWidget(currency_);

    creditBox_ = box(key_page::kCreditBox, QColor(0, 190, 0));
    auto* creditLayout = new QVBoxLayout(creditBox_);
    creditLayout->setContentsMargins(6, 14, 6, 4);
    credit_ = WithId(new QLineEdit(creditBox_), key_page::kCredit);
    creditLayout->addWidget(credit_);

    bonusBox_ = box(key_page::kBonusBox, QColor(0, 125, 0));
    auto* bonusLayout = new QGridLayout(bonusBox_);
    bonusLayout->setContentsMargins(6, 14, 6, 4);
    bonus_ = WithId(new QLineEdit(bonusBox_), key_page::kBonus);
    bonusDate_ = WithId(new QLabel(bonusBox_), key_page::kBonusDate);
    // Room for the longest date from the start, so the page does not shift when a key comes.
    bonusDate_->setMinimumWidth(bonusDate_->fontMetrics().horizontalAdvance("00/00/0000"));
    bonusLayout->addWidget(bonus_, 0, 0, 1, 2);
    bonusLayout->addWidget(WithId(new QLabel(bonusBox_), key_page::kBonusDateLabel), 1, 0);
    bonusLayout->addWidget(bonusDate_, 1, 1);

    CSxGroupBox* privilegeBox = box(key_page::kPrivilegeBox, QColor(203, 125, 10));
    auto* privilegeLayout = new QVBoxLayout(privilegeBox);
    privilegeLayout->setContentsMargins(6, 14, 6, 4);
    privilege_ = WithId(new QComboBox(privilegeBox), key_page::kPrivilege);
    privilegeLayout->addWidget(privilege_);

    auto* buttons = new QVBoxLayout;
    auto button = [this, buttons](int id) {
        auto* b = WithId(new QPushButton(this), id);
        buttons->addWidget(b);
        return b;
    };
    write_ = button(key_page::kWrite);
    erase_ = button(key_page::kErase);
    readMdb_ = button(key_page::kReadMdb);
    writeSerial_ = button(key_page::kWriteSerial);
    dumpKey_ = button(key_page::kDumpKey);
    initConfigKey_ = button(key_page::kInitConfigKey);
    buttons->addStretch(1);

    status_ = WithId(new QLabel(this), key_page::kStatus);
    status_->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("KervFont"));
    font.setPixelSize(36);
    font.setWeight(QFont::ExtraBold);
    status_->setFont(font);

    grid->addWidget(ident, 0, 0, 2, 1);
    grid->addWidget(privilegeBox, 0, 1);
    grid->addWidget(currencyBox, 1, 1);
    grid->addWidget(creditBox_, 2, 0);
    grid->addWidget(bonusBox_, 2, 1);
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->addWidget(status_, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    KeySystemResources().ApplyDialogTexts(this, kKeyPageTemplate);

    connect(write_, &QPushButton::clicked, this, &CTLNKeyTabDialog::OnWriteOnKey);
    connect(erase_, &QPushButton::clicked, this, &CTLNKeyTabDialog::OnEraseKey);
    connect(readMdb_, &QPushButton::clicked, this, &CTLNKeyTabDialog::OnReadKeyMdb);
    connect(operator_, &QLineEdit::editingFinished, this,
            [this] { OnCodeLeft(KeyCode::Operator); });
    connect(location_, &QLineEdit::editingFinished, this,
            [this] { OnCodeLeft(KeyCode::Location); });
    connect(machine_, &QLineEdit::editingFinished, this, [this] { OnCodeLeft(KeyCode::Machine); });
    connect(privilege_, &QComboBox::activated, this, &CTLNKeyTabDialog::OnPrivilegeChosen);

    // The codes are secrets: masked from the start while the settings ask for it.
    SetCodeEchoHidden(tolvaneSettings.PwdFields == 1);
    serial_->setEnabled(false);
    write_->setEnabled(false);
    for (QPushButton* hidden : {writeSerial_, dumpKey_, initConfigKey_}) {
        hidden->setEnabled(false);
        hidden->hide();
    }
    readMdb_->hide();
    readMdb_->setEnabled(false);
}

CTLNKeyTabDialog::~CTLNKeyTabDialog() = default;

QLineEdit* CTLNKeyTabDialog::Edit(int id) const {
    for (QLineEdit* e : {serial_, operator_, location_, machine_, credit_, bonus_}) {
        if (uikit::ControlId(e) == id) {
            return e;
        }
    }
    return nullptr;
}

QPushButton* CTLNKeyTabDialog::Button(int id) const {
    for (QPushButton* b : {write_, erase_, readMdb_, writeSerial_, dumpKey_, initConfigKey_}) {
        if (uikit::ControlId(b) == id) {
            return b;
        }
    }
    return nullptr;
}

void CTLNKeyTabDialog::InitPage() {
    initialised_ = true;
    std::string path = currencyListPath_;
    if (CTolvaneNewDialog* window = Window(); window != nullptr && window->PluginSettings()) {
        path = window->PluginSettings()->CurrencyListPath();
    }
    auto names = LoadCurrencyList(this, path, currencyListSaid_);
    Key().SetCurrencyNames(names.value_or(std::vector<std::string>{}));
    currency_->clear();
    for (const std::string& name : Key().CurrencyNames()) {
        currency_->addItem(Q(name));
    }
    const bool mdb = Key().IsLegacyMdbReader();
    readMdb_->setVisible(mdb);
    readMdb_->setEnabled(mdb);
}

void CTLNKeyTabDialog::SetCodeEchoHidden(bool hidden) {
    for (QLineEdit* e : {operator_, location_, machine_}) {
        e->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        e->update();
    }
}

void CTLNKeyTabDialog::DisableControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             serial_, operator_, location_, machine_, credit_, bonus_, bonusDate_, currency_,
             privilege_, write_, erase_, readMdb_, writeSerial_, dumpKey_, initConfigKey_}) {
        w->setEnabled(false);
    }
}

void CTLNKeyTabDialog::ShowCodes(bool shown) {
    write_->setEnabled(shown);
    // "Erase Key!" wipes the key's credit: it needs the codes as much as a write does.
    erase_->setEnabled(shown && keyShown_);
    if (!shown) {
        keyShown_ = false;
        // Called as the key leaves the field, when the model may be a worker's: the lock
        // waits for the token, and is left out when a key has been shown meanwhile (its own
        // read decided its codes).
        WithModel([this] {
            if (!keyShown_) {
                Key().Lock();
            }
        });
    }
    SetCodeEchoHidden(!shown);
}

void CTLNKeyTabDialog::EnableMdbKeyRead() {
    readMdb_->show();
    readMdb_->setEnabled(true);
}

QString CTLNKeyTabDialog::Amount(std::uint32_t units) const {
    return Q(platform::FormatScaledDecimal(units, Key().Reader().currencyDecimals));
}

void CTLNKeyTabDialog::FillPrivileges() {
    if (privilegeListBuilt_) {
        return;
    }
    privilegeListBuilt_ = true;
    privilege_->clear();
    for (Privilege p : Key().Privileges()) {
        privilege_->addItem(PrivilegeText(p), static_cast<int>(p));
    }
}

void CTLNKeyTabDialog::SelectPrivilege(Privilege p) {
    const int index = privilege_->findData(static_cast<int>(p));
    privilege_->setCurrentIndex(index);
    shownPrivilegeIndex_ = index;
}

Privilege CTLNKeyTabDialog::SelectedPrivilege() const {
    const QVariant data = privilege_->currentData();
    return data.isValid() ? static_cast<Privilege>(data.toInt()) : Privilege::Unknown;
}

void CTLNKeyTabDialog::EnableShownKey() {
    const KeyShown& s = Key().Shown();
    for (QWidget* w : std::initializer_list<QWidget*>{operator_, location_, machine_, credit_,
                                                      bonus_, bonusDate_, currency_}) {
        w->setEnabled(true);
    }
    serial_->setEnabled(false);
    privilege_->setEnabled(s.comboEnabled);
    write_->setEnabled(Key().Unlocked());
    erase_->setEnabled(Key().Unlocked());
    if (Key().IsLegacyMdbReader()) {
        readMdb_->show();
        readMdb_->setEnabled(true);
    }
    credit_->setEnabled(s.creditEnabled);
    creditBox_->setEnabled(s.creditEnabled);
    bonus_->setEnabled(s.bonusEnabled);
    const bool configuration = IsConfigurationKeyType(s.keyType);
    bonusDate_->setEnabled(!configuration);
    bonusBox_->setEnabled(!configuration);
}

void CTLNKeyTabDialog::ShowKey() {
    if (!initialised_) {
        InitPage(); // a page shown without its window's start (tests)
    }
    const KeyShown s = Key().ShowKey();
    keyShown_ = true;
    FillPrivileges();
    if (s.meaninglessWarning) {
        uikit::MessageBox(this, KeySystemResources(), kIdsKeyMeaningless);
    }
    EnableShownKey();
    ShowKeyValues(s);
    if (s.pageDisabled) {
        DisableControls();
    }
}

void CTLNKeyTabDialog::ShowKeyValues(const KeyShown& s) {
    SelectPrivilege(s.privilege);
    serial_->setText(QString::number(s.serial));
    if (s.currencyIndex >= 0) {
        currency_->setCurrentIndex(s.currencyIndex);
    }
    credit_->setText(Amount(s.credit));
    bonus_->setText(s.bonus ? Amount(*s.bonus) : QString());
    bonusDate_->setText(Q(s.bonusDate));
    if (Key().Unlocked()) {
        operator_->setText(QString::number(s.operatorCode));
        location_->setText(QString::number(s.locationCode));
        machine_->setText(QString::number(s.machineCode));
        SetCodeEchoHidden(false);
    } else {
        for (QLineEdit* e : {operator_, location_, machine_}) {
            e->setText(QStringLiteral("0"));
        }
        SetCodeEchoHidden(true);
    }
}

void CTLNKeyTabDialog::OnCodeLeft(KeyCode which) {
    if (!keyShown_) {
        return;
    }
    QLineEdit* edit = which == KeyCode::Operator   ? operator_
                      : which == KeyCode::Location ? location_
                                                   : machine_;
    // A key read greys the page, and the focus leaves the field then: that is no code the user
    // gave, and the key it would be judged against may be the next one.
    if (!edit->isEnabled()) {
        return;
    }
    const std::string typed = edit->text().trimmed().toStdString();
    // Judged only against the key shown as the user left the field.
    const std::uint32_t typedFor = SerialShown();
    WithModel([this, which, typed, typedFor] {
        // The key may have left, another been shown, or a command started, while the token
        // was taken.
        if (!keyShown_ || Key().Shown().serial != typedFor || Key().Unlocked()) {
            return;
        }
        if (Key().EnterCode(which, typed)) {
            ShowCodes(true);
        } else if (CTolvaneNewDialog* window = Window(); window != nullptr && Key().Locked()) {
            window->ShowOutcome(Text(kIdsOutcomeWrongCode));
        }
    });
}

void CTLNKeyTabDialog::OnPrivilegeChosen(int index) {
    const Privilege p = SelectedPrivilege();
    if (p == Privilege::Audit || p == Privilege::Unknown) {
        uikit::MessageBox(this, KeySystemResources(), kIdsKeyPrivilegeRefused);
        privilege_->setCurrentIndex(shownPrivilegeIndex_);
        return;
    }
    shownPrivilegeIndex_ = index;
}

KeyEdits CTLNKeyTabDialog::CollectKeyEdits() const {
    KeyEdits e;
    e.operatorText = operator_->text().trimmed().toStdString();
    e.locationText = location_->text().trimmed().toStdString();
    e.machineText = machine_->text().trimmed().toStdString();
    e.currencyIndex = currency_->currentIndex();
    e.privilege = SelectedPrivilege();
    e.creditText = credit_->text().trimmed().toStdString();
    e.bonusText = bonus_->text().trimmed().toStdString();
    if (e.bonusText.empty()) {
        e.bonusText = "0";
    }
    return e;
}

void CTLNKeyTabDialog::ShowRefusal(const KeyRefusal& refusal) {
    uikit::MessageBox(SayOver(),
                      Text(refusal.messageId).arg(Q(refusal.minimum), Q(refusal.maximum)),
                      uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

std::uint32_t CTLNKeyTabDialog::SerialShown() const {
    return keyShown_ ? serial_->text().toUInt() : 0;
}

QWidget* CTLNKeyTabDialog::SayOver() {
    CTolvaneNewDialog* window = Window();
    return window != nullptr ? window->BoxParent(this) : this;
}

void CTLNKeyTabDialog::SayNotAskedKey(std::uint32_t textId, std::uint32_t serial,
                                      std::optional<std::uint32_t> other) {
    QString text = Text(textId).arg(serial);
    if (other) {
        text = text.arg(*other);
    }
    uikit::MessageBox(SayOver(), text, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

void CTLNKeyTabDialog::OnWriteOnKey() {
    // The key the user sees is the key the write is for.
    const KeyOrder order{KeyCommand::Write, CollectKeyEdits(), SerialShown()};
    if (IsConfigurationPrivilege(order.edits.privilege)) {
        RunConfigurationPath(order.edits, order.serial);
        return;
    }
    StartKeyCommand(order, write_->text());
}

void CTLNKeyTabDialog::EndKeyOperation() {
    status_->clear();
    keyShown_ = false;
    Key().SetEraseInProgress(false);
    if (CTolvaneNewDialog* window = Window()) {
        window->Poll().keyPresent = false; // the next poll cycle reads the key again
    }
}

void CTLNKeyTabDialog::StartKeyCommand(const KeyOrder& order, const QString& what) {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    status_->setText(Text(kIdsPleaseWait));
    // The line of an earlier command would read as this one's outcome.
    window->ShowOutcome(QString());
    DisableControls();
    // Asked for: a close that begins while it waits for the reader carries it out, or says by
    // name that it could not.
    window->WhenBusTakenForChange(what, [this, order] { RunKeyCommandOnReader(order); });
}

void CTLNKeyTabDialog::RunKeyCommandOnReader(const KeyOrder& order) {
    CTolvaneNewDialog* window = Window();
    CKeyPageModel* key = &Key();
    window->RunOnReader(
        [this, window, key, order](CProtocolManager& manager) {
            const KeyCommandResult result = RunKeyCommand(manager, *key, order, Today());
            if (result.ok) {
                window->ChangeCompleted();
            }
            return CTolvaneNewDialog::Continuation(
                [this, order, result] { EndKeyCommand(order, result); });
        },
        /*keepPages=*/true);
}

void CTLNKeyTabDialog::EndKeyCommand(const KeyOrder& order, const KeyCommandResult& result) {
    CTolvaneNewDialog* window = Window();
    if (result.ok) {
        // Said in a box as well once the window is closing: the line goes with it.
        window->SayOutcome(Text(result.textId), /*plainSuccess=*/true);
        EndKeyOperation();
        if (result.restoredMeaningless && order.command == KeyCommand::Write) {
            uikit::MessageBox(SayOver(), KeySystemResources(), kIdsKeyRestoringMeaningless);
        }
        return;
    }
    if (result.sent) {
        EndKeyOperation();
        if (result.textId == kIdsKeyLeftDuringWrite || result.textId == kIdsKeyOtherMayBeWritten ||
            result.textId == kIdsKeyWriteUnconfirmed || result.textId == kIdsKeySerialReadOther) {
            SayNotAskedKey(result.textId, order.serial, result.otherSerial);
        } else {
            uikit::MessageBox(SayOver(), KeySystemResources(), result.textId);
        }
        return;
    }
    // Nothing reached the reader: the page shows the key as it was read, not what the erase
    // would have written.
    if (order.command == KeyCommand::Erase) {
        ShowKeyValues(Key().Shown());
    }
    status_->clear();
    if (result.refusal) {
        // A typed value the key cannot take: the key is still the one shown, to be corrected.
        if (!window->IsClosing()) {
            EnableShownKey();
        }
        ShowRefusal(*result.refusal);
        return;
    }
    // Another key, or the same one locked again: the next poll cycle shows what is in the field.
    DisableControls();
    EndKeyOperation();
    SayNotAskedKey(result.textId, order.serial);
}

void CTLNKeyTabDialog::OnEraseKey() {
    if (Window() == nullptr) {
        return;
    }
    const std::uint32_t serial = SerialShown();
    WithModelThen([this, serial]() -> std::function<void()> {
        if (const std::uint32_t refused = KeyAskedAboutRefusal(Key(), serial); refused != 0) {
            return [this, refused, serial] { SayNotAskedKey(refused, serial); };
        }
        // What the erase would refuse or say, found before the user is asked: once confirmed
        // the erase waits for the reader, and a close then carries it out without a dialog.
        const bool modBus = Key().ReaderKind() == KeyReaderKind::ModBus;
        const KeyOrder order{KeyCommand::Erase, EraseEdits(modBus), serial};
        const KeyBuildResult trial = Key().CheckKeyEdits(order.edits);
        // Asks the user: without the token.
        return [this, modBus, order, trial] { EraseKey(order, modBus, trial); };
    });
}

KeyEdits CTLNKeyTabDialog::EraseEdits(bool modBus) const {
    KeyEdits edits = CollectKeyEdits();
    if (modBus) {
        // What the erase writes, as the page shows it once confirmed.
        edits.operatorText = edits.locationText = edits.machineText = "0";
        edits.creditText = edits.bonusText = "0";
        edits.currencyIndex = currency_->count() > 0 ? 0 : edits.currencyIndex;
    }
    return edits;
}

void CTLNKeyTabDialog::EraseKey(const KeyOrder& order, bool modBus, const KeyBuildResult& trial) {
    if (!trial.ok) {
        if (trial.refusal) {
            ShowRefusal(*trial.refusal);
        }
        return;
    }
    if (uikit::MessageBox(this, KeySystemResources(), kIdsKeyEraseWarning,
                          uikit::MsgButtons::OkCancel, uikit::MsgIcon::Warning) != uikit::IDOK) {
        return;
    }
    if (trial.restoredMeaningless) {
        uikit::MessageBox(this, KeySystemResources(), kIdsKeyRestoringMeaningless);
    }
    CTolvaneNewDialog* window = Window();
    if (window == nullptr || window->IsClosing()) {
        return; // closed while a question was open: nothing was confirmed before it
    }
    if (modBus) {
        // The page shows what the erase writes.
        for (QLineEdit* e : {operator_, location_, machine_, credit_, bonus_}) {
            e->setText(QStringLiteral("0"));
        }
        if (currency_->count() > 0) {
            currency_->setCurrentIndex(0);
        }
    }
    // Run for the key the warning was about: another key in the field by then is left alone.
    StartKeyCommand(order, erase_->text());
}

void CTLNKeyTabDialog::OnReadKeyMdb() {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    status_->setText(Text(kIdsPleaseWait));
    DisableControls();
    window->WhenBusTaken([this, window] {
        CKeyPageModel* key = &Key();
        window->RunOnReader(
            [this, window, key](CProtocolManager& manager) {
                const bool ok = ReadKeyOnRequest(manager, *key);
                return CTolvaneNewDialog::Continuation([this, window, ok] {
                    window->Poll().keyPresent = ok;
                    if (ok) {
                        window->ShowKeyRead(); // another key's outcome goes, as after a poll
                    } else {
                        readMdb_->setEnabled(true);
                    }
                    status_->clear();
                });
            },
            /*keepPages=*/true, CTolvaneNewDialog::Exchange::Read);
    });
}

} // namespace tolvane
