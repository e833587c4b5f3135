/*
 * Edits a copy of a T-parameter block: two timed services (price and running time), the minimum
 * add, the warning signal and its time, and the flags for minutes, warning and external. showEvent
 * fills the controls from `block` through BlockToDisplay, and DisplayToBlock reads them back,
 * refusing the first field it cannot store and leaving the block as it was. Each option click goes
 * through the block and back, so shown times are converted when the unit changes. OnOK needs both
 * DisplayToBlock and CheckTimers. byId_ maps control ids to widgets; EnableOptions uses it to
 * switch service 2 and, for the restricted model class, everything but id 2.
 */
#include "ui/TDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/ModelClass.h"
#include "model/PageTextIds.h"
#include "ui/ValidatorTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

// Control ids given to the widgets through the constructor's `id` helper, which also records each
// one in byId_ for Control and EnableOptions.
enum : int {
    kService1 = 7324,
    kPrice1 = 7326,
    kTime1 = 7328,
    kService2 = 7329,
    kPrice2 = 7330,
    kTime2 = 7331,
    kOptions = 7336,
    kMinimumAdd = 7337,
    kWarningSignal = 7339,
    kWarningTime = 7334,
    kMinutes = 7340,
    kExternal = 7341,
    kWarningLabel = 7333,
    kTime1Label = 7327,
    kTime2Label = 7332,
    kPrice2Label = 7335,
};

// Bits of block.flags. DisplayToBlock rewrites only these three and keeps every other bit.
constexpr std::uint8_t kBitMinutes = 1;
constexpr std::uint8_t kBitWarning = 2;
constexpr std::uint8_t kBitExternal = 4;

// A time typed in the shown unit, in seconds; nullopt for no number or more than `max` s.
std::optional<std::uint32_t> Seconds(const QString& text, bool minutes, std::uint64_t max) {
    // toULongLong fails on empty, signed or non-digit text, and then there is no number. With
    // minutes and a max of 0xFFFF, "1092" gives 65520 s, but "1093" (65580 s) is refused.
    bool ok = false;
    const qulonglong shown = text.trimmed().toULongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    const std::uint64_t seconds = minutes ? std::uint64_t(shown) * 60 : std::uint64_t(shown);
    if (shown > 0xFFFFFFFFull || seconds > max) {
        return std::nullopt;
    }
    return std::uint32_t(seconds);
}

// As Seconds, but a number left as the held time was shown keeps the held time: 90 s shown as
// 1 minute is still 90 s, not 60, when nothing was typed over it.
std::optional<std::uint32_t> SecondsOrHeld(const QString& text, bool minutes, std::uint64_t max,
                                           std::uint32_t held) {
    // This only matters in minutes, where the shown number is truncated. With 90 s held, "1" is
    // shown, and "1" read back stays 90. In seconds the shown text is the exact value, so it goes
    // straight to Seconds.
    if (minutes && text.trimmed() == QString::number(held / 60)) {
        return held;
    }
    return Seconds(text, minutes, max);
}

// A time label in the unit the times are shown in.
QString TimeLabel(std::uint32_t labelId, bool minutes) {
    // The label text takes the unit's name as its %1 argument.
    return Text(labelId).arg(Text(minutes ? kIdsUnitMinutes : kIdsUnitSeconds));
}

} // namespace

// The groups, check boxes and buttons get no text here. The dialog texts for kTParametersTemplate
// are applied only once every control exists.
CQV7_TDialog::CQV7_TDialog(QWidget* parent) : uikit::CDialog(parent, uikit::DialogKeys::Standard) {
    auto id = [this](auto* w, int controlId) {
        uikit::SetControlId(w, controlId);
        byId_[controlId] = w;
        return w;
    };
    auto edit = [&](QWidget* parent, int controlId) {
        auto* e = id(new QLineEdit(parent), controlId);
        e->setMaximumWidth(80);
        return e;
    };
    auto* layout = new QVBoxLayout(this);
    // Builds one service group, with the price in row 0 and the time in row 1. It returns the time
    // label so that BlockToDisplay can retitle it when the unit changes. Labels start in seconds
    // until the first show.
    auto service = [&](int groupId, int priceId, int timeId, int timeLabelId, QLineEdit*& price,
                       QLineEdit*& time) {
        auto* g = id(new QGroupBox(this), groupId);
        auto* l = new QGridLayout(g);
        l->addWidget(new QLabel(Text(kIdsPriceLabel), g), 0, 0);
        l->addWidget(price = edit(g, priceId), 0, 1);
        auto* label = id(new QLabel(TimeLabel(kIdsTimeLabel, false), g), timeLabelId);
        l->addWidget(label, 1, 0);
        l->addWidget(time = edit(g, timeId), 1, 1);
        layout->addWidget(g);
        return label;
    };
    timeLabels_[0] = service(kService1, kPrice1, kTime1, kTime1Label, price1_, time1_);
    timeLabels_[1] = service(kService2, kPrice2, kTime2, kTime2Label, price2_, time2_);
    auto* options = id(new QGroupBox(this), kOptions);
    auto* ol = new QGridLayout(options);
    ol->addWidget(new QLabel(Text(kIdsMinimumAddLabel), options), 0, 0);
    ol->addWidget(minimumAdd_ = edit(options, kMinimumAdd), 0, 1);
    warning_ = id(new QCheckBox(options), kWarningSignal);
    ol->addWidget(warning_, 1, 0);
    timeLabels_[2] = id(new QLabel(TimeLabel(kIdsWarningTimeLabel, false), options), kWarningLabel);
    ol->addWidget(timeLabels_[2], 2, 0);
    ol->addWidget(warningTime_ = edit(options, kWarningTime), 2, 1);
    minutes_ = id(new QCheckBox(options), kMinutes);
    external_ = id(new QCheckBox(options), kExternal);
    ol->addWidget(minutes_, 3, 0);
    ol->addWidget(external_, 4, 0);
    layout->addWidget(options);
    connect(warning_, &QCheckBox::clicked, this, [this] { OnOptionChanged(); });
    connect(external_, &QCheckBox::clicked, this, [this] { OnOptionChanged(); });
    connect(minutes_, &QCheckBox::clicked, this, [this] { OnTimeInMinutes(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Ids 1 and 2 are the OK and Cancel buttons. EnableOptions leaves only id 2 enabled for the
    // restricted model class.
    auto* ok = id(new QPushButton(this), 1);
    auto* cancel = id(new QPushButton(this), 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    ValidatorResources().ApplyDialogTexts(this, kTParametersTemplate);
}

void CQV7_TDialog::showEvent(QShowEvent* event) {
    // The controls are refilled from the block on each show, so block, scaling and modelClass must
    // be set before the dialog runs.
    BlockToDisplay();
    uikit::CDialog::showEvent(event);
}

void CQV7_TDialog::BlockToDisplay() {
    const auto money = [this](std::uint16_t units) {
        return QString::fromStdString(scaling.Format(units));
    };
    price1_->setText(money(block.price1));
    price2_->setText(money(block.price2));
    minimumAdd_->setText(money(block.minimumAdd));
    const bool minutes = (block.flags & kBitMinutes) != 0;
    warning_->setChecked((block.flags & kBitWarning) != 0);
    minutes_->setChecked(minutes);
    external_->setChecked((block.flags & kBitExternal) != 0);
    // Minutes are shown truncated: a held 90 s shows as "1". SecondsOrHeld keeps 90 if that "1" is
    // left untouched.
    const auto shown = [minutes](std::uint32_t s) { return QString::number(minutes ? s / 60 : s); };
    time1_->setText(shown(block.time1));
    time2_->setText(shown(block.time2));
    warningTime_->setText(shown(block.warningTime));
    timeLabels_[0]->setText(TimeLabel(kIdsTimeLabel, minutes));
    timeLabels_[1]->setText(TimeLabel(kIdsTimeLabel, minutes));
    timeLabels_[2]->setText(TimeLabel(kIdsWarningTimeLabel, minutes));
    EnableOptions();
}

// What the options shown allow.
void CQV7_TDialog::EnableOptions() {
    const bool warning = warning_->isChecked();
    const bool external = external_->isChecked();
    // Service 2 is usable only with the external option on and the warning off. Its children are
    // switched one by one as well as the group.
    const bool service2 = external && !warning;
    for (QWidget* w : byId_.at(kService2)->findChildren<QWidget*>()) {
        w->setEnabled(service2);
    }
    byId_.at(kService2)->setEnabled(service2);
    timeLabels_[2]->setEnabled(warning);
    warningTime_->setEnabled(warning);
    // The restricted class overrides the enabling above: every registered control except Cancel
    // (id 2) is disabled.
    if (modelClass == kClassRestricted) {
        for (auto& [controlId, w] : byId_) {
            w->setEnabled(controlId == 2);
        }
    }
    update();
}

bool CQV7_TDialog::DisplayToBlock() {
    // The unit comes from the block, not from the check box. OnTimeInMinutes relies on this to
    // read the texts in the unit they were shown in, after the box has already flipped.
    const bool minutes = (block.flags & kBitMinutes) != 0;
    const auto refuse = [this](QLineEdit* field, const QString& name) {
        uikit::MessageBox(this, Text(kIdsValueNotStored).arg(name));
        field->setFocus();
        return false;
    };
    // Fields are checked in screen order. The first refusal returns before any assignment, so a
    // refused read never changes the block.
    const auto p1 = AmountToUnits(price1_->text().toStdString(), scaling);
    if (!p1) {
        return refuse(price1_, Text(kIdsFieldService1Price));
    }
    const auto p2 = AmountToUnits(price2_->text().toStdString(), scaling);
    if (!p2) {
        return refuse(price2_, Text(kIdsFieldService2Price));
    }
    const auto add = AmountToUnits(minimumAdd_->text().toStdString(), scaling);
    if (!add) {
        return refuse(minimumAdd_, Text(kIdsFieldMinimumAdd));
    }
    const auto t1 = SecondsOrHeld(time1_->text(), minutes, 0xFFFFFFFFull, block.time1);
    if (!t1) {
        return refuse(time1_, Text(kIdsFieldService1Time));
    }
    const auto t2 = SecondsOrHeld(time2_->text(), minutes, 0xFFFFFFFFull, block.time2);
    if (!t2) {
        return refuse(time2_, Text(kIdsFieldService2Time));
    }
    // The warning time is stored in 16 bits, so its limit is 0xFFFF s rather than 0xFFFFFFFF.
    const auto tw = SecondsOrHeld(warningTime_->text(), minutes, 0xFFFF, block.warningTime);
    if (!tw) {
        return refuse(warningTime_, Text(kIdsFieldWarningTime));
    }
    block.price1 = *p1;
    block.price2 = *p2;
    block.minimumAdd = *add;
    block.time1 = *t1;
    block.time2 = *t2;
    block.warningTime = std::uint16_t(*tw);
    // The minutes bit is written back unchanged here. Warning and external are taken from their
    // check boxes.
    std::uint8_t flags = block.flags & std::uint8_t(~(kBitMinutes | kBitWarning | kBitExternal));
    flags |= minutes ? kBitMinutes : 0;
    flags |= warning_->isChecked() ? kBitWarning : 0;
    flags |= external_->isChecked() ? kBitExternal : 0;
    block.flags = flags;
    return true;
}

bool CQV7_TDialog::CheckTimers() {
    // This reads the block, so DisplayToBlock must run first. Time 2 may be 0 unless the external
    // option is set.
    if (block.time1 == 0) {
        uikit::MessageBox(this, Text(kIdsTimer1Zero));
        return false;
    }
    if (block.time2 == 0 && (block.flags & kBitExternal) != 0) {
        uikit::MessageBox(this, Text(kIdsTimer2Zero));
        return false;
    }
    return true;
}

// A value that cannot be stored was named: every field keeps what was typed, and only the
// enabling follows the option.
void CQV7_TDialog::OnOptionChanged() {
    // On success the round trip reformats every field and retitles the labels. On failure the
    // clicked box stays as the user set it, and the next read takes it from the box anyway.
    if (DisplayToBlock()) {
        BlockToDisplay();
    } else {
        EnableOptions();
    }
}

void CQV7_TDialog::OnTimeInMinutes() {
    // The shown numbers are taken in the unit they were shown in, so they keep their duration.
    const bool nowMinutes = minutes_->isChecked();
    if (!DisplayToBlock()) {
        // A refused number cannot be converted: the unit stays, with what was typed.
        minutes_->setChecked(!nowMinutes);
        return;
    }
    // Example: "90" in seconds is stored as 90 and shown as "1" once the bit is set. Unticking
    // reads "1" as the held 90 and shows "90" again.
    block.flags = std::uint8_t((block.flags & ~kBitMinutes) | (nowMinutes ? kBitMinutes : 0));
    BlockToDisplay();
}

void CQV7_TDialog::OnOK() {
    // If the timers are refused, the block already holds the edits, but the dialog stays open.
    if (DisplayToBlock() && CheckTimers()) {
        EndDialog(uikit::IDOK);
    }
}

} // namespace qv4hd
