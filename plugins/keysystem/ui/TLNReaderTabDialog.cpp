// The reader page: its controls, the aggregate page operations and the buttons.
#include "ui/TLNReaderTabDialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "model/ReaderOperations.h"
#include "pluginsupport_ui/CommandName.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "ui/PluginSettings.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNTabCtrl.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

QPushButton* AddButton(QHBoxLayout* row, QWidget* parent, int id) {
    auto* button = new QPushButton(parent);
    uikit::SetControlId(button, id);
    row->addWidget(button);
    return button;
}

InitDeviceSettings SettingsNow(const IPluginSettings* settings) {
    InitDeviceSettings now;
    if (settings == nullptr) {
        return now;
    }
    const ProductionSettings production = settings->Production();
    now.ignore120Prices = settings->Ignore120Prices();
    now.massProduction = production.massProduction;
    now.modeFile = production.modeFile.toStdString();
    now.priceFile = production.priceFile.toStdString();
    now.validatorFile = production.validatorFile.toStdString();
    return now;
}

} // namespace

CTLNReaderTabDialog::CTLNReaderTabDialog(CTolvaneNewDialog& window, const CTLNPageSet& pages,
                                         CReaderModels& models)
    : CTLNPage(kReaderPageTemplate, nullptr), window_(window), models_(models),
      tabs_(new CTLNReaderTabCtrl(pages, models, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    writeAll_ = AddButton(row, this, kReaderWriteAll);
    synchTime_ = AddButton(row, this, kReaderSynchTime);
    initDevice_ = AddButton(row, this, kReaderInitDevice);
    firmwareUpdate_ = AddButton(row, this, kReaderFirmwareUpdate);
    row->addStretch(1);
    layout->addLayout(row);
    KeySystemResources().ApplyDialogTexts(this, kReaderPageTemplate);

    // The firmware is updated from the host's Firmware Update flow, never from here.
    firmwareUpdate_->setEnabled(false);
    firmwareUpdate_->hide();
    initDevice_->setEnabled(true);
    initDevice_->show();
    connect(writeAll_, &QPushButton::clicked, this, &CTLNReaderTabDialog::OnWriteAll);
    connect(synchTime_, &QPushButton::clicked, this, &CTLNReaderTabDialog::OnSynchTime);
    connect(initDevice_, &QPushButton::clicked, this, &CTLNReaderTabDialog::OnInitDevice);
    tabs_->SetOnReaderPageBuilt([this](PageSlot slot, CTLNPage& page) { OnPageBuilt(slot, page); });
    // A page reads its model as it is built: with the token, so that no reload on the poll
    // worker writes the model meanwhile. The poll cycle may hold it for a key probe of a few
    // seconds; until then the window says "Please wait..." over the empty tab.
    tabs_->SetBuildOnShow([this](int index) {
        ++pagesWaiting_;
        window_.SetStatusText(Text(kIdsPleaseWait));
        window_.WhenBusTaken([this, index] {
            tabs_->CDeferredTabs::Page(index);
            if (--pagesWaiting_ == 0) {
                window_.SetStatusText(QString());
            }
            window_.ReleaseBus();
        });
    });
    tabs_->CreatePages();
}

CTLNReaderTabDialog::~CTLNReaderTabDialog() = default;

void CTLNReaderTabDialog::EnableButtons(bool enable) {
    writeAll_->setEnabled(enable);
    synchTime_->setEnabled(enable);
    initDevice_->setEnabled(enable);
}

void CTLNReaderTabDialog::DisablePages() {
    window_.EnableWindowButtons(false);
    EnableButtons(false);
    pagesShown_ = false;
    deviceButtons_.reset();
    for (CTLNPage* page : tabs_->BuiltPages()) {
        page->DisableControls();
    }
}

void CTLNReaderTabDialog::ShowPages() {
    pagesShown_ = true;
    deviceButtons_.reset();
    for (CTLNPage* page : tabs_->BuiltPages()) {
        const bool shown = page->ShowPage();
        page->RememberShownValues();
        if (!shown) {
            break;
        }
    }
    EnableButtons(true);
    window_.EnableWindowButtons(true);
    window_.SetStatusText(QString());
}

void CTLNReaderTabDialog::EnablePagesAsShown() {
    pagesShown_ = true;
    deviceButtons_.reset();
    for (CTLNPage* page : tabs_->BuiltPages()) {
        page->EnableAsShown();
    }
    EnableButtons(true);
    window_.EnableWindowButtons(true);
    window_.SetStatusText(QString());
}

namespace {

// The pages whose values a reload reads from the reader, which edits on them would lose.
constexpr PageSlot kReloadedEditPages[] = {PageSlot::Mode, PageSlot::Price, PageSlot::Validators};

} // namespace

bool CTLNReaderTabDialog::HoldsUnwrittenEdits() const {
    for (PageSlot slot : kReloadedEditPages) {
        const CTLNPage* page = tabs_->BuiltPage(slot);
        if (page != nullptr && page->HoldsUnwrittenEdits()) {
            return true;
        }
    }
    return false;
}

void CTLNReaderTabDialog::FollowReaderSizes() {
    // A page built later is built for the sizes its model holds then.
    for (CTLNPage* page : tabs_->BuiltPages()) {
        page->FollowReaderSizes();
    }
}

namespace {

constexpr PageSlot kDeviceButtonPages[] = {PageSlot::BlackList, PageSlot::Audit};
// The mode page reads its currency list here, before the pages are first read.
constexpr PageSlot kInitialisedPages[] = {PageSlot::Mode, PageSlot::Price, PageSlot::BlackList,
                                          PageSlot::Audit};

bool Among(PageSlot slot, const auto& among) {
    return std::find(std::begin(among), std::end(among), slot) != std::end(among);
}

} // namespace

void CTLNReaderTabDialog::EnableDeviceButtons(bool enable) {
    EnableButtons(enable);
    deviceButtons_ = enable;
    for (PageSlot slot : kDeviceButtonPages) {
        if (CTLNPage* page = tabs_->BuiltPage(slot)) {
            page->EnableDeviceButtons(enable);
        }
    }
}

void CTLNReaderTabDialog::InitPages() {
    pagesInitialised_ = true;
    for (PageSlot slot : kInitialisedPages) {
        if (CTLNPage* page = tabs_->BuiltPage(slot)) {
            page->InitPage();
        }
    }
}

void CTLNReaderTabDialog::OnPageBuilt(PageSlot slot, CTLNPage& page) {
    if (pagesInitialised_ && Among(slot, kInitialisedPages)) {
        page.InitPage();
    }
    if (pagesShown_) {
        page.ShowPage();
        page.RememberShownValues();
    } else {
        page.DisableControls();
    }
    if (deviceButtons_ && Among(slot, kDeviceButtonPages)) {
        page.EnableDeviceButtons(*deviceButtons_);
    }
}

std::vector<PageSlot> CTLNReaderTabDialog::CollectEdits(std::initializer_list<PageSlot> pageSlots) {
    std::vector<PageSlot> collected;
    for (PageSlot slot : pageSlots) {
        if (!tabs_->HasPage(slot)) {
            continue;
        }
        // A page never built holds no edits: its model holds what it would show.
        CTLNPage* page = tabs_->BuiltPage(slot);
        if (page == nullptr || page->CollectEdits()) {
            collected.push_back(slot);
        }
    }
    return collected;
}

std::optional<std::vector<PageSlot>>
CTLNReaderTabDialog::CollectAllEdits(std::initializer_list<PageSlot> pageSlots) {
    std::vector<PageSlot> collected;
    for (PageSlot slot : pageSlots) {
        if (!tabs_->HasPage(slot)) {
            continue;
        }
        CTLNPage* page = tabs_->BuiltPage(slot);
        if (page != nullptr && !page->CollectEdits()) {
            ShowRefusingPage(page);
            return std::nullopt;
        }
        collected.push_back(slot);
    }
    return collected;
}

void CTLNReaderTabDialog::ShowRefusingPage(CTLNPage* page) {
    if (CTLNTabCtrl* top = window_.PageTab()) {
        top->setCurrentWidget(this);
    }
    tabs_->SelectPage(page);
    if (QWidget* field = page->focusWidget()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void CTLNReaderTabDialog::AbandonWrite(const QString& what) {
    window_.ReleaseBus();
    if (window_.IsClosing()) {
        // It waited for the reader when the close began: nothing of it was sent.
        window_.SayNotCarriedOut(what);
        return;
    }
    EnableButtons(true);
    window_.EnableWindowButtons(true);
    window_.SetStatusText(QString());
}

void CTLNReaderTabDialog::OnWriteAll() {
    // Values for another reader than the one on the line are sent only when the user says.
    if (!window_.MayWriteToUnitOnLine()) {
        return;
    }
    window_.SetStatusText(Text(kIdsPleaseWait));
    // The line of an earlier command would read as this one's outcome.
    window_.ShowOutcome(QString());
    // The pages stay as they are until their edits are taken: a refused entry leaves every
    // page with what was typed on it.
    EnableButtons(false);
    window_.EnableWindowButtons(false);
    // The click asks for the write: a close that begins while it waits for the reader carries
    // it out, or says it was not sent.
    const QString what = pluginsupport::CommandName(writeAll_);
    window_.WhenBusTakenForChange(what, [this, what] {
        const auto pageSlots =
            CollectAllEdits({PageSlot::Mode, PageSlot::Price, PageSlot::Validators});
        if (!pageSlots) {
            AbandonWrite(what);
            return;
        }
        // Every page against the decimals the write gives the reader, before the user is
        // asked about them and before anything is sent.
        if (const auto refused = CheckWriteAll(models_, *pageSlots)) {
            ShowRefusal(*refused);
            AbandonWrite(what);
            return;
        }
        const auto change = PendingDecimalsChange(models_);
        const auto changed = change ? AmountsChangedByDecimals(models_, *pageSlots, *change)
                                    : AmountsChangedByWrite(models_, *pageSlots);
        if ((change || !changed.empty()) && window_.IsClosing()) {
            // The write needs the user's answer, and the window goes: no question opens over
            // a closing window, and nothing is sent that was not answered.
            AbandonWrite(what);
            return;
        }
        if (change) {
            if (uikit::MessageBox(&window_, DecimalsQuestion(*change, changed),
                                  uikit::MsgButtons::YesNo,
                                  changed.empty() ? uikit::MsgIcon::Question
                                                  : uikit::MsgIcon::Warning) != uikit::IDYES) {
                AbandonWrite(what);
                return;
            }
            AdoptModeDecimals(models_);
        } else if (!changed.empty()) {
            // An amount the write sends otherwise than typed (one above the most the reader
            // holds) is named first, as a change of decimals names its amounts.
            if (uikit::MessageBox(
                    &window_, Text(kIdsAmountsChangeQuestion).arg(ChangeLines(changed)),
                    uikit::MsgButtons::YesNo, uikit::MsgIcon::Warning) != uikit::IDYES) {
                AbandonWrite(what);
                return;
            }
        }
        DisablePages();
        CReaderModels* models = &models_;
        window_.RunOnReader([this, models, pages = *pageSlots](CProtocolManager& manager) {
            const WriteAllResult result = WriteAll(manager, *models, pages);
            if (!result.refused && result.failed.empty() && result.stored) {
                window_.ChangeCompleted();
            }
            return CTolvaneNewDialog::Continuation([this, result] { ShowWriteOutcome(result); });
        });
    });
}

QString CTLNReaderTabDialog::DecimalsQuestion(const DecimalsChange& change,
                                              const std::vector<AmountChange>& changed) {
    // The reader's audit counters are not converted: they read at the new base value.
    const AmountChange counted = AuditCountersAfter(change);
    const QString note =
        Text(kIdsAuditCountersNote)
            .arg(QString::fromStdString(counted.before), QString::fromStdString(counted.after));
    if (changed.empty()) {
        return Text(kIdsDecimalsChangeQuestion).arg(change.from).arg(change.to).arg(note);
    }
    return Text(kIdsDecimalsChangeRounds)
        .arg(change.from)
        .arg(change.to)
        .arg(ChangeLines(changed), note);
}

QString CTLNReaderTabDialog::ChangeLines(const std::vector<AmountChange>& changed) {
    return AmountChangeLines(changed, [this](const AmountChange& c) {
        // Built to name the field when it was never shown.
        const CTLNPage* page = tabs_->Page(c.place.page);
        return page != nullptr ? page->FieldName(c.place) : QString();
    });
}

QString CTLNReaderTabDialog::PageNames(const std::vector<PageSlot>& pageSlots) const {
    QStringList names;
    for (PageSlot slot : pageSlots) {
        if (tabs_->HasPage(slot)) {
            names << tabs_->TabTitle(slot);
        }
    }
    return names.join(QStringLiteral(", "));
}

void CTLNReaderTabDialog::ShowRefusal(const FieldRefusal& refusal) {
    CTLNPage* page = tabs_->Page(refusal.page);
    if (page == nullptr) {
        return;
    }
    ShowRefusingPage(page);
    page->ShowRefusal(refusal);
}

void CTLNReaderTabDialog::ShowWriteOutcome(const WriteAllResult& result) {
    // What the reader took is no longer an edit; what it did not take is asked about before
    // the read back replaces it.
    for (PageSlot slot : result.written) {
        if (CTLNPage* page = tabs_->BuiltPage(slot)) {
            page->RememberShownValues();
        }
    }
    window_.JudgePageEdits();
    if (result.readerSerialGiven) {
        // The reader took the serial whatever became of the rest of the mode page.
        window_.ReaderSerialWritten(*result.readerSerialGiven);
    }
    if (result.refused) {
        ShowRefusal(*result.refused);
    }
    QStringList parts;
    if (!result.written.empty()) {
        parts << Text(kIdsOutcomeWritten).arg(PageNames(result.written));
    }
    if (!result.failed.empty()) {
        parts << Text(kIdsOutcomeNotWritten).arg(PageNames(result.failed));
    }
    const bool unstored = !result.refused && !result.stored;
    if (unstored) {
        parts << Text(kIdsStoreNotConfirmed);
    }
    // A refusal said its own message: nothing was sent.
    window_.SayOutcome(parts.join(QLatin1Char(' ')), result.failed.empty() && !unstored);
}

void CTLNReaderTabDialog::OnSynchTime() {
    window_.SetStatusText(Text(kIdsPleaseWait));
    window_.ShowOutcome(QString());
    DisablePages();
    // Setting the reader's clock is a write: a close carries it out, or says it was not sent.
    window_.WhenBusTakenForChange(pluginsupport::CommandName(synchTime_), [this] {
        window_.RunOnReader(
            [this](CProtocolManager& manager) {
                const bool ok = SynchTime(manager);
                if (ok) {
                    window_.ChangeCompleted();
                }
                return CTolvaneNewDialog::Continuation([this, ok] {
                    window_.SayOutcome(Text(ok ? kIdsOutcomeClockSet : kIdsOutcomeClockFailed), ok);
                    if (!window_.IsClosing()) {
                        // Nothing was read: the pages keep what they show, typed or not.
                        EnablePagesAsShown();
                    }
                });
            },
            /*keepPages=*/true);
    });
}

void CTLNReaderTabDialog::OnInitDevice() {
    // It sends the mode page's serial number: to another reader only when the user says.
    if (!window_.MayWriteToUnitOnLine()) {
        return;
    }
    window_.SetStatusText(Text(kIdsPleaseWait));
    DisablePages();
    // Whatever may refuse or ask comes before the change waits for the reader: once it is
    // confirmed a close carries it out (or says it could not), and no dialog opens then.
    window_.WhenBusTaken([this] {
        // The serial number the mode page holds now goes to the reader. A page that refuses
        // what is typed on it (it said why) would send its old serial back: nothing is sent.
        const bool refused =
            tabs_->HasPage(PageSlot::Mode) && CollectEdits({PageSlot::Mode}).empty();
        window_.ReleaseBus();
        if (refused) {
            EnablePagesAsShown();
            return;
        }
        // Nothing runs while the question waits for its answer.
        window_.SetStatusText(QString());
        const bool confirmed =
            uikit::MessageBox(&window_, KeySystemResources(), kIdsInitDeviceWarning,
                              uikit::MsgButtons::OkCancel, uikit::MsgIcon::Warning) == uikit::IDOK;
        if (window_.IsClosing()) {
            return; // closed while the question was open: nothing was confirmed before it
        }
        if (!confirmed) {
            EnablePagesAsShown();
            return;
        }
        // The pages stay disabled from here on: the mode page's model keeps what was taken.
        window_.SetStatusText(Text(kIdsPleaseWait));
        window_.WhenBusTakenForChange(pluginsupport::CommandName(initDevice_),
                                      [this] { RunInitDevice(); });
    });
}

void CTLNReaderTabDialog::RunInitDevice() {
    const InitDeviceSettings settings = SettingsNow(window_.PluginSettings());
    const std::uint8_t kind = window_.DeviceKind();
    const ReaderIdentity identity = window_.Identity();
    CReaderModels* models = &models_;
    window_.RunOnReader([this, settings, kind, identity, models](CProtocolManager& manager) {
        const OperationOutcome outcome = InitDevice(manager, kind, identity, *models, settings);
        if (outcome.messageId == 0) {
            window_.ChangeCompleted();
        }
        return CTolvaneNewDialog::Continuation([this, outcome] { ShowInitDeviceOutcome(outcome); });
    });
}

void CTLNReaderTabDialog::ShowInitDeviceOutcome(const OperationOutcome& outcome) {
    if (outcome.readerSerialGiven) {
        window_.ReaderSerialWritten(*outcome.readerSerialGiven);
    }
    if (outcome.reidentified) {
        window_.ApplyIdentity(outcome.reader);
        if (CTLNKeyPage* key = window_.KeyPage()) {
            key->InitPage();
        }
    }
    if (outcome.messageId != 0) {
        QString text = Text(outcome.messageId);
        if (outcome.secondLineId != 0) {
            text += QLatin1Char('\n') + Text(outcome.secondLineId);
        }
        if (outcome.refusedValue) {
            text += QLatin1Char('\n') +
                    FileValueRefusedText(outcome.refusedFile, *outcome.refusedValue);
        }
        // The pages are read back by the next poll cycle, which also clears "Please wait...";
        // after a failure nothing will, and nothing runs under the box: it goes now.
        window_.SetStatusText(QString());
        uikit::MessageBox(window_.BoxParent(), text, uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Warning);
        return;
    }
    // The pages read back show it went through; a closing window says so instead.
    window_.SayCarriedOutAtClose(pluginsupport::CommandName(initDevice_));
}

} // namespace tolvane
