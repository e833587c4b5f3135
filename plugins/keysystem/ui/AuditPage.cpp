#include "ui/AuditPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <pluginsupport/SxGroupBox.h>

#include "model/KeySystemTextIds.h"
#include "model/ReaderModels.h"
#include "ui/AuditDetailDialog.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"
#include "uikit/owned_windows.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

const CTLNPageRegistration kAuditRegistration(PageSlot::Audit,
                                              {[] { return std::make_unique<CAuditDialogModel>(); },
                                               [](CPageModel& m) {
                                                   return new CTLNReaderTabDialog_AuditDialog(
                                                       static_cast<CAuditDialogModel&>(m));
                                               }});

constexpr int kBonusKeysRow = 13; // hidden in both columns

} // namespace

CTLNReaderTabDialog_AuditDialog::CTLNReaderTabDialog_AuditDialog(CAuditDialogModel& model)
    : CTLNPage(kAuditPageTemplate, &model) {
    auto* layout = new QGridLayout(this);
    const QColor colours[] = {QColor(125, 61, 2), QColor(192, 94, 3), QColor(251, 136, 32),
                              QColor(252, 168, 92)};
    const int boxIds[] = {audit_page::kPartialBox, audit_page::kTotalsBox, audit_page::kDepositBox,
                          audit_page::kHappyHourBox};
    for (int i = 0; i < 4; ++i) {
        boxes_[i] = ColouredGroupBox(this, kAuditPageTemplate, boxIds[i], colours[i], 700, 2);
    }
    auto counterColumn = [this](CSxGroupBox* box, const int* captions, const int* values,
                                int resetCaption, int resetDate, int resetButton) {
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 16, 8, 6);
        grid->setVerticalSpacing(1);
        for (int i = 0; i < kCounterCount; ++i) {
            QLabel* caption = Label(box, captions[i]);
            QLabel* value = Label(box, values[i]);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(caption, i, 0);
            grid->addWidget(value, i, 1);
            if (i == kBonusKeysRow) {
                caption->hide();
                value->hide();
            }
        }
        AddResetDate(grid, kCounterCount, Label(box, resetCaption), Label(box, resetDate));
        // The button spans both columns: in the value column alone its width would be taken
        // from the captions, and the longer ones would be cut.
        auto* button = WithId(new QPushButton(box), resetButton);
        grid->addWidget(button, kCounterCount + 2, 0, 1, 2, Qt::AlignRight);
        return button;
    };
    resetPartial_ = counterColumn(boxes_[0], audit_page::kPartialCaption, audit_page::kPartialValue,
                                  audit_page::kPartialResetCaption, audit_page::kPartialResetDate,
                                  audit_page::kResetPartial);
    resetTotals_ = counterColumn(boxes_[1], audit_page::kTotalsCaption, audit_page::kTotalsValue,
                                 audit_page::kTotalsResetCaption, audit_page::kTotalsResetDate,
                                 audit_page::kResetTotals);

    auto figureBox = [this](CSxGroupBox* box, std::initializer_list<std::pair<int, int>> rows,
                            std::pair<int, int> reset, int resetButton) {
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 16, 8, 6);
        grid->setVerticalSpacing(1);
        int row = 0;
        for (const auto& [caption, value] : rows) {
            grid->addWidget(Label(box, caption), row, 0);
            QLabel* v = Label(box, value);
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(v, row++, 1);
        }
        AddResetDate(grid, row, Label(box, reset.first), Label(box, reset.second));
        auto* button = WithId(new QPushButton(box), resetButton);
        grid->addWidget(button, row + 2, 0, 1, 2, Qt::AlignRight);
        return button;
    };
    resetDeposit_ = figureBox(boxes_[2],
                              {{audit_page::kDepositTotalCaption, audit_page::kDepositTotal},
                               {audit_page::kDepositKeysCaption, audit_page::kDepositKeys}},
                              {audit_page::kDepositResetCaption, audit_page::kDepositResetDate},
                              audit_page::kResetDeposit);
    resetHappyHour_ =
        figureBox(boxes_[3],
                  {{audit_page::kPeriod1Caption, audit_page::kPeriod1},
                   {audit_page::kPeriod2Caption, audit_page::kPeriod2}},
                  {audit_page::kHappyHourResetCaption, audit_page::kHappyHourResetDate},
                  audit_page::kResetHappyHour);
    details_ = WithId(new QPushButton(this), audit_page::kDetails);

    // The counter columns reach down beside the Details button.
    layout->addWidget(boxes_[0], 0, 0, 3, 1);
    layout->addWidget(boxes_[1], 0, 1, 3, 1);
    layout->addWidget(boxes_[2], 0, 2);
    layout->addWidget(boxes_[3], 1, 2);
    layout->addWidget(details_, 2, 2, Qt::AlignRight);
    KeySystemResources().ApplyDialogTexts(this, kAuditPageTemplate);

    connect(resetPartial_, &QPushButton::clicked, this, [this] { OnReset(AuditReset::Partial); });
    connect(resetTotals_, &QPushButton::clicked, this, [this] { OnReset(AuditReset::Totals); });
    connect(resetDeposit_, &QPushButton::clicked, this, [this] { OnReset(AuditReset::Bail); });
    connect(resetHappyHour_, &QPushButton::clicked, this,
            [this] { OnReset(AuditReset::HappyHour); });
    connect(details_, &QPushButton::clicked, this, &CTLNReaderTabDialog_AuditDialog::OnDetails);
    DisableControls();
}

CTLNReaderTabDialog_AuditDialog::~CTLNReaderTabDialog_AuditDialog() = default;

void CTLNReaderTabDialog_AuditDialog::AddResetDate(QGridLayout* grid, int row, QLabel* caption,
                                                   QLabel* date) {
    // The date is wider than any amount, and in some languages the caption is as wide: side by
    // side they would leave the box's other captions no room, so the date stands on a row of
    // its own below its caption, at the right as the amounts are.
    grid->addWidget(caption, row, 0, 1, 2);
    grid->addWidget(date, row + 1, 0, 1, 2, Qt::AlignRight);
}

QLabel* CTLNReaderTabDialog_AuditDialog::Label(QWidget* parent, int id) {
    return WithId(new QLabel(parent), id);
}

QPushButton* CTLNReaderTabDialog_AuditDialog::Button(int id) const {
    for (QPushButton* b : {resetPartial_, resetTotals_, resetDeposit_, resetHappyHour_, details_}) {
        if (uikit::ControlId(b) == id) {
            return b;
        }
    }
    return nullptr;
}

void CTLNReaderTabDialog_AuditDialog::SetEnabled(int id, bool on) {
    if (QWidget* w = uikit::FindControl(this, id)) {
        w->setEnabled(on);
    }
}

bool CTLNReaderTabDialog_AuditDialog::ShowPage() {
    return ShowCounters();
}

void CTLNReaderTabDialog_AuditDialog::OnSelected() {
    // A reload on the poll worker may be writing the model: read it with the token.
    WithModel([this] { ShowCounters(); });
}

bool CTLNReaderTabDialog_AuditDialog::ShowCounters() {
    const CAuditDialogModel& m = AuditModel();
    const std::uint8_t d = m.Reader().currencyDecimals;
    auto setText = [this](int id, const std::string& text) {
        if (auto* label = qobject_cast<QLabel*>(uikit::FindControl(this, id))) {
            label->setText(Q(text));
        }
    };
    for (int i = 0; i < kCounterCount; ++i) {
        setText(audit_page::kPartialValue[i], MoneyText(m.partialCounters[i], d));
        setText(audit_page::kTotalsValue[i], MoneyText(m.totalCounters[i], d));
    }
    setText(audit_page::kPartialResetDate, ResetDateText(m.partialReset));
    setText(audit_page::kTotalsResetDate, ResetDateText(m.totalReset));
    setText(audit_page::kDepositTotal, MoneyText(m.bailTotal, d));
    setText(audit_page::kDepositKeys, std::to_string(m.bailKeys));
    setText(audit_page::kDepositResetDate, ResetDateText(m.bailReset));
    setText(audit_page::kPeriod1, MoneyText(m.happyHour1, d));
    setText(audit_page::kPeriod2, MoneyText(m.happyHour2, d));
    setText(audit_page::kHappyHourResetDate, ResetDateText(m.happyHourReset));

    const AuditEnabling e = m.Enabling();
    for (CSxGroupBox* box : {boxes_[0], boxes_[1]}) {
        box->setEnabled(true);
    }
    for (int i = 0; i < kCounterCount; ++i) {
        for (int id : {audit_page::kPartialCaption[i], audit_page::kPartialValue[i],
                       audit_page::kTotalsCaption[i], audit_page::kTotalsValue[i]}) {
            SetEnabled(id, e.rows[i]);
        }
    }
    for (int id : {audit_page::kPartialResetCaption, audit_page::kPartialResetDate,
                   audit_page::kTotalsResetCaption, audit_page::kTotalsResetDate}) {
        SetEnabled(id, true);
    }
    boxes_[3]->setEnabled(e.happyHour);
    for (int id : {audit_page::kPeriod1Caption, audit_page::kPeriod2Caption, audit_page::kPeriod1,
                   audit_page::kPeriod2, audit_page::kHappyHourResetDate}) {
        SetEnabled(id, e.happyHour);
    }
    SetEnabled(audit_page::kHappyHourResetCaption, e.happyHourResetCaption);
    boxes_[2]->setEnabled(e.deposit);
    for (int id : {audit_page::kDepositTotalCaption, audit_page::kDepositKeysCaption,
                   audit_page::kDepositResetCaption, audit_page::kDepositTotal,
                   audit_page::kDepositKeys, audit_page::kDepositResetDate}) {
        SetEnabled(id, e.deposit);
    }
    EnableButtons(e);
    update();
    return true;
}

void CTLNReaderTabDialog_AuditDialog::EnableButtons(const AuditEnabling& e) {
    if (detailsOpen_) {
        // A reload while the detail window is open leaves the five buttons grey.
        for (QPushButton* b :
             {details_, resetPartial_, resetDeposit_, resetHappyHour_, resetTotals_}) {
            b->setEnabled(false);
        }
        return;
    }
    // A reset that waits for the reader or runs keeps all four grey, whatever shows the page
    // meanwhile (the poll cycle's reload, the tab selected): a second one would wait behind
    // it, and the close would have two confirmed resets to carry out.
    const bool resetFree = !resetUnderWay_;
    resetPartial_->setEnabled(resetFree);
    resetTotals_->setEnabled(resetFree);
    resetHappyHour_->setEnabled(resetFree && e.happyHour);
    resetDeposit_->setEnabled(resetFree && e.deposit);
    if (e.details) {
        details_->setEnabled(*e.details);
    }
}

void CTLNReaderTabDialog_AuditDialog::DisableControls() {
    // Not the detail window over the page, nor its message boxes: they stay answerable.
    uikit::EnableControlsIn(this, false);
}

void CTLNReaderTabDialog_AuditDialog::EnableDeviceButtons(bool enable) {
    if (enable) {
        WithModel([this] {
            AuditEnabling e = AuditModel().Enabling();
            if (!e.details) {
                e.details = detailsBeforeKey_;
            }
            EnableButtons(e);
        });
        return;
    }
    detailsBeforeKey_ = details_->isEnabled();
    for (QPushButton* b : {resetPartial_, resetTotals_, resetDeposit_, resetHappyHour_, details_}) {
        b->setEnabled(false);
    }
}

void CTLNReaderTabDialog_AuditDialog::OnReset(AuditReset which) {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr || resetUnderWay_) {
        return; // one reset at a time
    }
    resetUnderWay_ = true;
    DisableControls();
    window->SetStatusText(Text(kIdsPleaseWait));
    CAuditDialogModel* model = &AuditModel();
    // Named as the page shows it ("Partial: Reset"), should a close have to say it was not sent.
    const std::size_t box = static_cast<std::size_t>(which);
    QPushButton* const buttons[] = {resetPartial_, resetTotals_, resetDeposit_, resetHappyHour_};
    QString caption = boxes_.at(box)->Caption();
    if (caption.endsWith(QLatin1Char(':'))) {
        caption.chop(1); // "Totals:" reads "Totals: Reset Totals" in the name
    }
    const QString what = caption + QStringLiteral(": ") + buttons[box]->text();
    // A reset the user asked for is carried out, and its outcome said, also when the window's
    // close begins while it waits for the token: the user must not believe the counters reset.
    window->WhenBusTakenForChange(what, [this, window, model, which, what] {
        window->RunOnReader(
            [this, window, model, which, what](CProtocolManager& manager) {
                const CAuditDialogModel::ResetOutcome outcome = model->Reset(manager, which);
                if (outcome.confirmed) {
                    window->ChangeCompleted();
                }
                return CTolvaneNewDialog::Continuation([this, window, outcome, what] {
                    resetUnderWay_ = false;
                    ShowCounters();
                    if (window->IsClosing()) {
                        // Said as the window goes: its buttons stay grey under the outcome.
                        DisableControls();
                    } else {
                        window->SetStatusText(QString());
                    }
                    SayResetOutcome(*window, outcome, what);
                });
            },
            /*keepPages=*/true);
    });
}

void CTLNReaderTabDialog_AuditDialog::SayResetOutcome(
    CTolvaneNewDialog& window, const CAuditDialogModel::ResetOutcome& outcome,
    const QString& what) {
    // One message for what became of the reset and of the figures shown: those of a read-back
    // that failed are the ones read before.
    std::uint32_t id = 0;
    if (!outcome.confirmed) {
        id = outcome.read ? kIdsResetNotConfirmed : kIdsResetUnanswered;
    } else if (!outcome.read) {
        id = kIdsResetNotReadBack;
    }
    if (id == 0) {
        window.SayCarriedOutAtClose(what); // the figures shown say it while the page stays
        return;
    }
    uikit::MessageBox(window.BoxParent(this), Text(id),
                      uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

void CTLNReaderTabDialog_AuditDialog::OnDetails() {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    window->SetStatusText(Text(kIdsPleaseWait));
    detailsOpen_ = true;
    EnableButtons(AuditEnabling{});
    WithModel([this, window] {
        const AuditDetailHandOver handOver = AuditModel().DetailHandOver();
        const AuditIdentification identification = AuditIdentificationOf(window->Models().Mode());
        // The window is opened once the token is given back: it takes none (its reads hold
        // the port lock only), and the poll cycle goes on meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, window, handOver, identification] {
                // Made on the heap and watched: should the page go while the window runs, its
                // children go with it and nothing here is freed twice.
                QPointer<CTLNReaderTabDialog_AuditDialog> self(this);
                QPointer<CTLNReaderTabDialog_AuditDialog_DetailDialog> detail(
                    new CTLNReaderTabDialog_AuditDialog_DetailDialog(handOver, *window, this));
                detail->SetIdentification(identification);
                detail->DoModal();
                delete detail.data();
                if (self.isNull()) {
                    return;
                }
                detailsOpen_ = false;
                // The buttons follow the page's rules again, not all five at once; where the
                // rules leave "Details" as it was, it was enabled before it was pressed.
                WithModel([this] {
                    AuditEnabling e = AuditModel().Enabling();
                    if (!e.details) {
                        e.details = true;
                    }
                    EnableButtons(e);
                });
                window->SetStatusText(QString());
            },
            Qt::QueuedConnection);
    });
}

} // namespace tolvane
