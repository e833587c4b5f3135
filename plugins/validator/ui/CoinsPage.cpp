/*
 * Shows and edits the validator's coin settings: four grids of 16 coins each (identifier, enabled
 * check, and for the first grid a value), a choice of which of two masks the checks show, and the
 * totalizer's money, counts, outputs and credit counter. The page keeps its own copy of the
 * model's values in values_. ShowValues loads that copy, DoDataExchange moves the plain fields,
 * and ShowMoney and ShowCoinGrids fill the text cells. When the page is written, CollectEdits
 * reads every control back and stops at the first refused field, naming it. Amounts are shown in
 * the stored scaling but judged against the base value as currently typed (TypedScaling), so a
 * retyped base value changes what the other amount fields accept.
 */
#include "ui/CoinsPage.h"

#include <functional>
#include <optional>
#include <string>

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
#include <QVBoxLayout>

#include "files/CoinIdFile.h"
#include "model/ModelClass.h"
#include "model/PageTextIds.h"
#include "model/ValidatorTextIds.h"
#include "platform/file_replace.h"
#include "pluginsupport/AnsiText.h"
#include "pluginsupport/GridCellDouble.h"
#include "ui/CellColours.h"
#include "ui/QV7MainDialog.h"
#include "ui/TDialog.h"
#include "ui/TypedRefusal.h"
#include "ui/ValidatorTexts.h"
#include "uikit/color_controls.h"
#include "uikit/data_exchange.h"
#include "uikit/file_dialog.h"
#include "uikit/framework_texts.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/ui_bridge.h"

namespace qv4hd {
namespace {

// Registers the Coins slot at static initialisation with a factory for its model and one for this
// page.
const CQV7PageRegistration
    kCoinsRegistration(PageSlot::Coins,
                       {[] { return std::make_unique<CQV7CoinsModel>(); },
                        [](QWidget* parent) { return new CQV7_CoinsDialog(parent); }});

const QColor kCellBack(255, 255, 224);
const QColor kDisabledBack(236, 233, 216);

// Indexed by grid number g: each grid's control, its all/none box and its group box.
constexpr int kGridIds[4] = {7122, 7125, 7128, 7131};
constexpr int kAllNoneIds[4] = {7123, 7127, 7130, 7133};
constexpr int kGridGroupIds[4] = {7124, 7126, 7129, 7132};
// Build registers every one of these through its id lambda, so Control(id) finds each of them.
enum : int {
    kAllCoins = 7135,
    kAllCoinsGroup = 7134,
    kSaveIds = 7137,
    kLoadIds = 7136,
    kViewCcTalk = 7310,
    kViewDip = 7313,
    kViewGroup = 7316,
    kTParameters = 7142,
    kBaseGroup = 7290,
    kBaseEdit = 7291,
    kCreditGroup = 7292,
    kPriceEdit = 7293,
    kPulseEdit = 7305,
    kDutyCycle = 7348,
    kCreditOutput = 7004,
    kBonusLowGroup = 7306,
    kBonusLowValue = 7307,
    kBonusLowCredits = 7311,
    kBonusHighGroup = 7308,
    kBonusHighValue = 7309,
    kBonusHighCredits = 7312,
    kBonusTimeGroup = 7302,
    kBonusTime = 7303,
    kStoreCounter = 7139,
    kAllowReset = 7140,
    kCounterReset = 7138,
    kCounterRead = 7141,
    kCounterValue = 7314,
    kCounterOutput = 7003,
    kCounterGroup = 7315,
    kTotalizerFrame = 7289,
};

// Takes the bytes up to the first zero byte and converts them from Windows-1252. Trailing spaces
// stay, so "AB    " shows as "AB    ", which is the same text IdFromText makes from it.
QString IdText(const CoinId& id) {
    std::string bytes(id.begin(), id.end());
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos) {
        bytes.resize(zero);
    }
    return QString::fromStdString(Windows1252ToUtf8(bytes));
}

QString RangeMessage(const AmountRange& range) {
    const QString minimum = QString::fromStdString(range.minimum);
    const QString maximum = QString::fromStdString(range.maximum);
    // With a step, the message gives the step and the range in base units; without one, it falls
    // back to the framework's "between" message.
    if (!range.step.empty()) {
        return Text(kIdsAmountInBaseUnits)
            .arg(QString::fromStdString(range.step), minimum, maximum);
    }
    return uikit::FrameworkString(uikit::FrameworkText::EnterNumberBetween).arg(minimum, maximum);
}

// A coin's identifier, typed in place: the validator holds six Windows-1252 characters, so a
// longer text, or one with a character Windows-1252 has not, is refused where it is typed
// rather than cut to six, or written with "?" in its place, on its way to the device.
class CCoinIdCell : public uikit::CGridCell {
public:
    // Each Windows-1252 character is one byte, so the converted size counts characters. Both tests
    // must pass.
    bool ValidateEdit(const QString& text) const override {
        const std::string utf8 = text.toStdString();
        return FitsWindows1252(utf8) && Utf8ToWindows1252(utf8).size() <= kCoinIdSize;
    }
    // Characters Windows-1252 lacks are named first; otherwise the only reason left is the length.
    QString RefusalMessage(const QString& text) const override {
        const QString misfits = Misfits(text);
        if (!misfits.isEmpty()) {
            return Text(kIdsCoinIdCharacters).arg(misfits);
        }
        return uikit::FrameworkString(uikit::FrameworkText::EnterNoMoreThan).arg(int(kCoinIdSize));
    }

private:
    // The characters of `text` that Windows-1252 has not, each once, in their order.
    static QString Misfits(const QString& text) {
        // Each code point is tested on its own, and a repeat is named only once. A text with the
        // same missing character three times names it once.
        QString misfits;
        for (const char32_t c : text.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            if (!FitsWindows1252(one.toStdString()) && !misfits.contains(one)) {
                misfits += one;
            }
        }
        return misfits;
    }
};

// A coin's value, typed in place: an amount the validator cannot hold in 16 bits of the scaling
// the page shows is refused where it is typed, with its range. Every character may be typed:
// a sign or a letter is refused when the edit ends rather than dropped unseen.
class CCoinValueCell : public CGridCellDouble {
public:
    // The function is called at every check, so it sees the base value as it is typed at that
    // moment.
    void SetScaling(std::function<Scaling()> scaling) { scaling_ = std::move(scaling); }
    bool AcceptsChar(QChar) const override { return true; }
    bool ValidateEdit(const QString& text) const override {
        // Before SetScaling is called, every text passes and there is no refusal message.
        return !scaling_ || AmountToUnits(text.toStdString(), scaling_()).has_value();
    }
    QString RefusalMessage(const QString& text) const override {
        return scaling_ ? RangeMessage(AmountRefusalRange(text.toStdString(), scaling_()))
                        : QString();
    }

private:
    std::function<Scaling()> scaling_;
};

// A refused coin value is named with its coin number. MoneyField::None gives an empty name.
QString RefusedFieldName(const MoneyResult& result) {
    switch (result.refused) {
    case MoneyField::BaseValue:
        return Text(kIdsFieldBaseValue);
    case MoneyField::Price:
        return Text(kIdsFieldPrice);
    case MoneyField::BonusLow:
        return Text(kIdsFieldBonusLow);
    case MoneyField::BonusHigh:
        return Text(kIdsFieldBonusHigh);
    case MoneyField::CoinValue:
        return Text(kIdsFieldCoin).arg(result.refusedCoin);
    case MoneyField::None:
        break;
    }
    return {};
}

// Pads with spaces to kCoinIdSize and drops bytes past it: "AB" becomes "AB" followed by four
// spaces.
CoinId IdFromText(const QString& text) {
    const std::string bytes = Utf8ToWindows1252(text.toStdString());
    CoinId id;
    id.fill(' ');
    for (std::size_t i = 0; i < kCoinIdSize && i < bytes.size(); ++i) {
        id[i] = bytes[i];
    }
    return id;
}

} // namespace

// The page starts disabled; ShowValues enables it once there are values to show.
CQV7_CoinsDialog::CQV7_CoinsDialog(QWidget* parent) : CQV7Page(parent) {
    Build();
    EnableControls(false);
}

CQV7_CoinsDialog::~CQV7_CoinsDialog() = default;

// Returns null for an id that Build never registered.
QWidget* CQV7_CoinsDialog::Control(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

void CQV7_CoinsDialog::Build() {
    // Gives the widget its control id and records it in byId_, so dialog texts and Control() can
    // reach it.
    auto id = [this](auto* w, int controlId) {
        uikit::SetControlId(w, controlId);
        byId_[controlId] = w;
        return w;
    };
    auto edit = [&](QWidget* parent, int controlId) {
        auto* e = id(new QLineEdit(parent), controlId);
        e->setMaximumWidth(70);
        e->setMinimumWidth(45);
        return e;
    };
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);

    // Captions come from the dialog texts once every control is built.
    for (int g = 0; g < 4; ++g) {
        // Grid g holds coins 16 * g + 1 to 16 * g + 16. Row 0 is the header, so 17 rows in all.
        auto* group = id(new QGroupBox(this), kGridGroupIds[g]);
        gridGroups_[std::size_t(g)] = group;
        auto* layout = new QVBoxLayout(group);
        auto* table = id(new uikit::CGridCtrl(group), kGridIds[g]);
        // Only the first grid has the fourth column, for coin values.
        const int cols = g == 0 ? 4 : 3;
        table->SetRowCount(17);
        table->SetColumnCount(cols);
        table->SetFixedRowCount(1);
        table->SetFixedColumnCount(1);
        table->SetDefaultBkColour(kCellBack);
        table->SetListMode(false);
        table->EnableSelection(false);
        table->SetColumnResize(false);
        table->EnableTitleTips(false);
        const int widths[4] = {40, 55, 27, 55};
        for (int c = 0; c < cols; ++c) {
            table->SetColumnWidth(c, widths[c]);
            // The header texts are consecutive text ids starting at kIdsCoinsCoinHead, one per
            // column.
            table->SetItemText(0, c, Text(kIdsCoinsCoinHead + std::uint32_t(c)));
        }
        for (int r = 0; r < 17; ++r) {
            table->SetRowHeight(r, 20);
        }
        for (int r = 1; r <= 16; ++r) {
            // Row r of grid g is coin 16 * g + r, so row 5 of grid 2 is coin 37.
            table->SetItemText(r, 0, QString::asprintf("%3u", unsigned(16 * g + r)));
            table->SetCellType<CCoinIdCell>(r, 1);
            table->SetCellType<uikit::CGridCellCheck>(r, 2);
            if (g == 0) {
                // The value cell asks for the page's TypedScaling at each check, so a value is
                // judged against the base value typed beside it.
                table->SetCellType<CCoinValueCell>(r, 3)->SetScaling(
                    [this] { return TypedScaling(); });
            }
        }
        // Every row and column shown, and no wider: what is left goes to the totalizer's
        // controls.
        table->setMinimumSize(table->CellsSize());
        layout->addWidget(table);
        auto* allNone = id(new QCheckBox(group), kAllNoneIds[g]);
        allNone_[std::size_t(g)] = allNone;
        // Sets only the check cells of this grid; values_ takes them later, through GridsToData.
        connect(allNone, &QCheckBox::clicked, this, [this, g](bool on) {
            for (int r = 1; r <= 16; ++r) {
                grids_[std::size_t(g)]->SetCheck(r, 2, on);
            }
        });
        layout->addWidget(allNone);
        grids_[std::size_t(g)] = table;
        grid->addWidget(group, 0, g, 2, 1);
    }

    // Right column: all coins, file, view, totalizer.
    auto* right = new QVBoxLayout;
    auto* allGroup = id(new QGroupBox(this), kAllCoinsGroup);
    auto* allLayout = new QVBoxLayout(allGroup);
    allCoins_ = id(new QCheckBox(allGroup), kAllCoins);
    // setChecked does not emit clicked, so the signal is emitted by hand to run each box's grid
    // handler. Disabled boxes are skipped, and the grids they cover keep their checks.
    connect(allCoins_, &QCheckBox::clicked, this, [this](bool on) {
        for (QCheckBox* box : allNone_) {
            if (box->isEnabled()) {
                box->setChecked(on);
                emit box->clicked(on);
            }
        }
    });
    allLayout->addWidget(allCoins_);
    auto* save = id(new QPushButton(allGroup), kSaveIds);
    auto* load = id(new QPushButton(allGroup), kLoadIds);
    connect(save, &QPushButton::clicked, this, [this] { SaveCoinIds(); });
    connect(load, &QPushButton::clicked, this, [this] { LoadCoinIds(); });
    allLayout->addWidget(save);
    allLayout->addWidget(load);
    auto* top = new QHBoxLayout;
    top->addWidget(allGroup);
    right->addLayout(top);

    auto* viewGroup = id(new QGroupBox(this), kViewGroup);
    auto* viewLayout = new QVBoxLayout(viewGroup);
    view_ = {id(new QRadioButton(viewGroup), kViewCcTalk),
             id(new QRadioButton(viewGroup), kViewDip)};
    for (QRadioButton* r : view_) {
        viewLayout->addWidget(r);
        // GridsToData first stores the checks into the mask being left. ShowCoinGrids(false) then
        // shows the other mask while leaving the typed coin values as they are.
        connect(r, &QRadioButton::clicked, this, [this] {
            GridsToData();
            // The choice alone: a number refused elsewhere must not keep the grid on the
            // mask it showed (the next switch would store it into the other).
            values_.viewedMask = view_[1]->isChecked() ? 1 : 0;
            ShowCoinGrids(false);
        });
    }
    top->addWidget(viewGroup);

    auto* frame = id(new QGroupBox(this), kTotalizerFrame);
    auto* fl = new QGridLayout(frame);
    fl->setContentsMargins(4, 2, 4, 2);
    fl->setVerticalSpacing(2);
    auto* tButton = id(new QPushButton(frame), kTParameters);
    // The T block is copied back only when the dialog ends with OK; Cancel keeps the page's block.
    connect(tButton, &QPushButton::clicked, this, [this] {
        CQV7_TDialog dialog(this);
        dialog.block = values_.tParameters;
        // The block holds units of the base value: shown and typed at the one the page shows
        // (retyped and not yet written too), they are what the validator holds after Write.
        dialog.scaling = TypedScaling();
        dialog.modelClass = Context().modelClass;
        if (dialog.DoModal() == uikit::IDOK) {
            values_.tParameters = dialog.block;
        }
    });
    fl->addWidget(tButton, 0, 0, 1, 2);
    auto* baseGroup = id(new QGroupBox(frame), kBaseGroup);
    auto* bl = new QHBoxLayout(baseGroup);
    bl->addWidget(baseValue_ = edit(baseGroup, kBaseEdit));
    fl->addWidget(baseGroup, 1, 0);

    auto* credit = id(new QGroupBox(frame), kCreditGroup);
    auto* cl = new QGridLayout(credit);
    cl->setContentsMargins(6, 2, 6, 2);
    cl->setVerticalSpacing(2);
    cl->addWidget(new QLabel(Text(kIdsPriceLabel), credit), 0, 0);
    cl->addWidget(price_ = edit(credit, kPriceEdit), 0, 1);
    cl->addWidget(new QLabel(Text(kIdsPulseLabel), credit), 0, 2);
    cl->addWidget(pulse_ = edit(credit, kPulseEdit), 0, 3);
    cl->addWidget(new QLabel(Text(kIdsDutyCycleLabel), credit), 1, 0);
    dutyCycle_ = id(new QComboBox(credit), kDutyCycle);
    dutyCycle_->addItems({QStringLiteral("1:4"), QStringLiteral("1:3"), QStringLiteral("1:2"),
                          QStringLiteral("1:1")});
    // activated fires only on the user's choice, so setting the index from ContextChanged does not
    // pass a value back to the window.
    connect(dutyCycle_, &QComboBox::activated, this, [this](int index) {
        if (Window() != nullptr) {
            Window()->SetDutyCycle(index);
        }
    });
    cl->addWidget(dutyCycle_, 1, 1);
    creditOutput_ = id(new QComboBox(credit), kCreditOutput);
    cl->addWidget(creditOutput_, 1, 2, 1, 2);
    fl->addWidget(credit, 2, 0, 1, 2);

    // Builds one bonus group with its value and credits edits, and returns all three for the
    // page's fields.
    auto bonus = [&](int groupId, int valueId, int creditsId) {
        auto* g = id(new QGroupBox(frame), groupId);
        auto* l = new QGridLayout(g);
        l->addWidget(new QLabel(Text(kIdsBonusValueLabel), g), 0, 0);
        QLineEdit* value = edit(g, valueId);
        l->addWidget(value, 0, 1);
        l->addWidget(new QLabel(Text(kIdsBonusCreditsLabel), g), 1, 0);
        QLineEdit* credits = edit(g, creditsId);
        l->addWidget(credits, 1, 1);
        return std::make_tuple(g, value, credits);
    };
    auto [lowGroup, low, lowCredits] = bonus(kBonusLowGroup, kBonusLowValue, kBonusLowCredits);
    auto [highGroup, high, highCredits] =
        bonus(kBonusHighGroup, kBonusHighValue, kBonusHighCredits);
    bonusLow_ = low;
    bonusLowCredits_ = lowCredits;
    bonusHigh_ = high;
    bonusHighCredits_ = highCredits;
    fl->addWidget(lowGroup, 3, 0);
    fl->addWidget(highGroup, 3, 1);
    auto* timeGroup = id(new QGroupBox(frame), kBonusTimeGroup);
    auto* tl = new QHBoxLayout(timeGroup);
    bonusTime_ = id(new QSpinBox(timeGroup), kBonusTime);
    // The device's 0 is a value of its own: the box must not turn it into 1.
    bonusTime_->setRange(0, 255);
    tl->addWidget(bonusTime_);
    fl->addWidget(timeGroup, 1, 1);

    auto* counter = id(new QGroupBox(frame), kCounterGroup);
    auto* kl = new QGridLayout(counter);
    storeCounter_ = id(new QCheckBox(counter), kStoreCounter);
    allowReset_ = id(new QCheckBox(counter), kAllowReset);
    // Stores the controls first, so that the counter's reset button follows the new state of the
    // allow box.
    connect(allowReset_, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        EnableTotalizerControls(true);
    });
    counter_ = edit(counter, kCounterValue);
    uikit::SetDisplayOnly(counter_);
    auto* reset = id(new QPushButton(counter), kCounterReset);
    auto* read = id(new QPushButton(counter), kCounterRead);
    connect(reset, &QPushButton::clicked, this, [this] { RunCounter(true); });
    connect(read, &QPushButton::clicked, this, [this] { RunCounter(false); });
    counterOutput_ = id(new QComboBox(counter), kCounterOutput);
    kl->addWidget(storeCounter_, 0, 0);
    kl->addWidget(allowReset_, 0, 1, 1, 2);
    kl->addWidget(counter_, 1, 0);
    kl->addWidget(reset, 1, 1);
    kl->addWidget(read, 1, 2);
    kl->addWidget(counterOutput_, 2, 0, 1, 3);
    fl->addWidget(counter, 4, 0, 1, 2);
    // Both lists get the same kOutputCount texts. An index becomes an output code only through
    // OutputCodeOfIndex in DoDataExchange.
    for (QComboBox* list : {creditOutput_, counterOutput_}) {
        for (int i = 0; i < int(kOutputCount); ++i) {
            list->addItem(Text(kIdsOutputFirst + std::uint32_t(i)));
        }
    }
    connect(creditOutput_, &QComboBox::activated, this, [this] { OnOutputSelected(true); });
    connect(counterOutput_, &QComboBox::activated, this, [this] { OnOutputSelected(false); });
    right->addWidget(frame);
    grid->addLayout(right, 0, 4, 2, 1);
    // Refusals are attached once every edit exists. The dialog texts come last, so every
    // registered control gets its caption.
    RefuseTypedTotalizerValues();
    ValidatorResources().ApplyDialogTexts(this, kCoinsTemplate);
}

// The totalizer's counts: the credit pulse time in a byte, the bonus credits in 16 bits.
std::vector<CQV7_CoinsDialog::CountField> CQV7_CoinsDialog::CountFields() const {
    // The pulse time takes 0..255, and the two bonus credit counts take 0..65535.
    return {{pulse_, kIdsFieldPulse, 0xFFu},
            {bonusLowCredits_, kIdsFieldBonusLowCredits, 0xFFFFu},
            {bonusHighCredits_, kIdsFieldBonusHighCredits, 0xFFFFu}};
}

// Every totalizer value the validator cannot hold is refused where it is typed, with its
// range; amounts in the scaling of the base value as typed.
void CQV7_CoinsDialog::RefuseTypedTotalizerValues() {
    // The base value is checked against its own range. It does not depend on any scaling.
    RefuseWhereTyped(this, baseValue_, [](const QString& text) {
        return ParseBaseValue(text.toStdString()) ? QString() : RangeMessage(BaseValueRange());
    });
    for (QLineEdit* amount : {price_, bonusLow_, bonusHigh_}) {
        // The scaling is taken at each check, so a price is judged against the base value beside
        // it as it is typed.
        RefuseWhereTyped(this, amount, [this](const QString& text) {
            const Scaling scaling = TypedScaling();
            return AmountToUnits(text.toStdString(), scaling)
                       ? QString()
                       : RangeMessage(AmountRefusalRange(text.toStdString(), scaling));
        });
    }
    for (const CountField& field : CountFields()) {
        // The maximum is captured by value; the CountField list is a temporary.
        RefuseWhereTyped(this, field.edit, [max = field.max](const QString& text) {
            return TypedCount(text, max) ? QString() : CountRangeMessage(max);
        });
    }
}

void CQV7_CoinsDialog::SayRefusedAtWrite(const QString& field, const QString& range) {
    qv4hd::SayRefusedAtWrite(this, PageSlot::Coins, field, range);
}

// The flags byte packs bit 7 for store, bit 6 for allow reset, bits 3..5 for the credit output
// code and bits 0..2 for the counter output code. Store on, allow off, credit code 2 and counter
// code 1 give 0x80 | 0x10 | 0x01 = 0x91. The output indices are decoded from the flags in
// ShowValues, not here.
void CQV7_CoinsDialog::DoDataExchange(uikit::CDataExchange& dx) {
    Totalizer& t = values_.totalizer;
    uikit::DDX_Text(dx, pulse_, t.pulseTime);
    uikit::DDX_Text(dx, bonusLowCredits_, t.bonusLowCredits);
    uikit::DDX_Text(dx, bonusHighCredits_, t.bonusHighCredits);
    uikit::DDX_Radio(dx, {view_.begin(), view_.end()}, values_.viewedMask);
    uikit::DDX_CBIndex(dx, creditOutput_, creditIndex_);
    uikit::DDX_CBIndex(dx, counterOutput_, counterIndex_);
    int store = (t.flags >> 7) & 1;
    int allow = (t.flags >> 6) & 1;
    uikit::DDX_Check(dx, storeCounter_, store);
    uikit::DDX_Check(dx, allowReset_, allow);
    if (dx.SaveAndValidate()) {
        // The bonus time and the counter are moved by hand. The counter is only ever shown; it is
        // never read back.
        t.bonusTime = std::uint8_t(bonusTime_->value());
        t.flags =
            std::uint8_t((store ? 0x80 : 0) | (allow ? 0x40 : 0) |
                         (OutputCodeOfIndex(creditIndex_) << 3) | OutputCodeOfIndex(counterIndex_));
    } else {
        bonusTime_->setValue(t.bonusTime);
        counter_->setText(QString::number(values_.creditCounter));
    }
}

// Uses the base value as typed when it parses. Otherwise, including before Build has made the
// edit, it uses the stored scaling.
Scaling CQV7_CoinsDialog::TypedScaling() const {
    if (baseValue_ != nullptr) {
        if (const auto typed = ParseBaseValue(baseValue_->text().toStdString())) {
            return *typed;
        }
    }
    return values_.CurrentScaling();
}

void CQV7_CoinsDialog::ShowMoney() {
    const Scaling s = values_.CurrentScaling();
    const auto text = [&s](std::uint64_t units) { return QString::fromStdString(s.Format(units)); };
    // The base value shows as one unit in the current scaling.
    baseValue_->setText(text(1));
    price_->setText(text(values_.totalizer.priceUnits));
    bonusLow_->setText(text(values_.totalizer.bonusLowUnits));
    bonusHigh_->setText(text(values_.totalizer.bonusHighUnits));
}

// The output indices must be set before UpdateData(false) so the lists show them.
// ShowCoinGrids(true) is the only place the coin value texts are refilled.
void CQV7_CoinsDialog::ShowValues(const CQV7PageModel& model) {
    values_ = static_cast<const CQV7CoinsModel&>(model).values;
    creditIndex_ = OutputIndexOfCode((values_.totalizer.flags >> 3) & 7u);
    counterIndex_ = OutputIndexOfCode(values_.totalizer.flags & 7u);
    ShowMoney();
    UpdateData(false);
    ShowCoinGrids(true);
    EnableControls(true);
}

void CQV7_CoinsDialog::ContextChanged() {
    // Only the low two bits select one of the four duty cycle entries.
    dutyCycle_->setCurrentIndex(Context().dutyCycle & 3);
    ApplySorterPreset();
    // The controls are re-enabled in the state ShowValues or the constructor last left them.
    EnableControls(enabled_);
}

void CQV7_CoinsDialog::EnableControls(bool enable) {
    enabled_ = enable;
    EnableCoinGrids(enable);
    EnableTotalizerControls(enable);
    EnableViewChoice(enable);
    const PageContext& c = Context();
    // T parameters are open only on a T variant that is not in tot2x mode.
    Control(kTParameters)->setEnabled(enable && c.tVariant && !c.tot2xMode);
}

// The values of every grid, enabled or not; `money`: the coin values too (they are taken
// from their texts only when the page is written).
void CQV7_CoinsDialog::ShowCoinGrids(bool money) {
    // The check column shows whichever mask is viewed. An identifier cell turns red unless its
    // coin is enabled in both masks.
    const auto& shown = values_.viewedMask == 1 ? values_.dip : values_.inhibit;
    const Scaling scaling = values_.CurrentScaling();
    for (int g = 0; g < 4; ++g) {
        uikit::CGridCtrl* table = grids_[std::size_t(g)];
        for (int r = 1; r <= 16; ++r) {
            const std::size_t coin = std::size_t(16 * g + r);
            table->SetItemText(r, 1, IdText(values_.idsEdited[coin - 1]));
            table->SetCheck(r, 2, CoinsValues::Enabled(shown, coin));
            const bool both = CoinsValues::Enabled(values_.inhibit, coin) &&
                              CoinsValues::Enabled(values_.dip, coin);
            table->SetItemBkColour(r, 1, both ? kCellBack : kRed);
            if (g == 0 && money) {
                table->SetItemText(
                    r, 3, QString::fromStdString(scaling.Format(values_.coinUnits[r - 1])));
                // Only grid 0 has value cells, and they are refilled only when money is asked for.
                table->SetItemFormat(r, 3, Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
    }
}

// Only what may be edited: the window's settings never change a value shown.
void CQV7_CoinsDialog::EnableCoinGrids(bool enable) {
    // Grid 0 follows the enable flag; grids 1..3 need a model or setting that has more coins.
    const PageContext& c = Context();
    const bool all = c.modelClass == kClassProfessional || c.modelClass == kClassChangeGiver ||
                     c.sixtyFourCoins == 1;
    // A change-giver's validator without 64 coins shows coins 17-64 but neither reads nor
    // writes them: they cannot be edited.
    const bool othersEditable = CoinCountFor(c) == 64;
    for (int g = 0; g < 4; ++g) {
        const bool on = enable && (g == 0 || all);
        uikit::CGridCtrl* table = grids_[std::size_t(g)];
        table->setEnabled(on);
        gridGroups_[std::size_t(g)]->setEnabled(on);
        // The all/none box of grids 1..3 needs the coins to be read and written as well as shown.
        allNone_[std::size_t(g)]->setEnabled(on && (g == 0 || othersEditable));
        table->SetDefaultBkColour(on ? kCellBack : kDisabledBack);
        // Greying alone takes the input away: an edit still open keeps what is typed (ending it
        // here would drop a refused text without a word).
        table->SetEditable(g == 0 || othersEditable);
        for (int r = 1; r <= 16; ++r) {
            // A restricted model cannot edit identifiers. Coin values are editable and coloured as
            // cells only in operating mode 2.
            table->SetItemReadOnly(r, 1, c.modelClass == kClassRestricted);
            if (g == 0) {
                table->SetItemBkColour(r, 3, c.operatingMode == 2 ? kCellBack : kDisabledBack);
                table->SetItemReadOnly(r, 3, c.operatingMode != 2);
            }
        }
    }
    for (int id : {kAllCoinsGroup, kAllCoins, kSaveIds}) {
        Control(id)->setEnabled(enable);
    }
    // Loading identifiers is closed to a restricted model; saving them is not.
    Control(kLoadIds)->setEnabled(enable && c.modelClass != kClassRestricted);
}

void CQV7_CoinsDialog::EnableTotalizerControls(bool flag) {
    const PageContext& c = Context();
    // The totalizer's money and counter need operating mode 2 and a model that is not restricted.
    // The base value is also open to a change-giver.
    const bool t = c.operatingMode == 2 && c.modelClass != kClassRestricted;
    Control(kTotalizerFrame)->setEnabled(true); // a frame: its controls follow their own rules
    const bool base = (t && flag) || (flag && c.modelClass == kClassChangeGiver);
    Control(kBaseGroup)->setEnabled(base);
    // The credit fields need a model that is not a T variant, or a T variant in tot2x mode.
    const bool credit = t && flag && (!c.tVariant || c.tot2xMode);
    for (int id : {kPriceEdit, kPulseEdit, kBonusLowValue, kBonusLowCredits, kBonusHighValue,
                   kBonusHighCredits, kBonusTime}) {
        Control(id)->setEnabled(credit);
    }
    const bool counter = t && flag && !c.tVariant;
    for (int id : {kStoreCounter, kAllowReset, kCounterValue, kCreditOutput, kCounterOutput}) {
        Control(id)->setEnabled(counter);
    }
    // Reset needs the counter controls open and the allow box checked. Read needs only mode 2 and
    // no T variant.
    Control(kCounterReset)->setEnabled(counter && allowReset_->isChecked());
    Control(kCounterRead)->setEnabled(flag && c.operatingMode == 2 && !c.tVariant);
    // The duty cycle needs mode 2 and a firmware version of at least 20130.
    Control(kDutyCycle)->setEnabled(flag && c.operatingMode == 2 && c.firmwareVersion >= 20130);
}

void CQV7_CoinsDialog::EnableViewChoice(bool enable) {
    Control(kViewGroup)->setEnabled(true);
    view_[0]->setEnabled(enable);
    // A change-giver can view only the first mask.
    view_[1]->setEnabled(enable && Context().modelClass != kClassChangeGiver);
}

void CQV7_CoinsDialog::GridsToData() {
    // The grids of coins the device reads and writes (whether shown enabled or not: a write
    // clears the page before it takes the edits).
    auto& shown = values_.viewedMask == 1 ? values_.dip : values_.inhibit;
    // Grids 1..3 are skipped unless the device has 64 coins, so their stored identifiers and masks
    // stay as read.
    const bool all = CoinCountFor(Context()) == 64;
    for (int g = 0; g < 4; ++g) {
        uikit::CGridCtrl* table = grids_[std::size_t(g)];
        if (g > 0 && !all) {
            continue;
        }
        for (int r = 1; r <= 16; ++r) {
            const std::size_t coin = std::size_t(16 * g + r);
            // An identifier shown as it is held keeps the validator's bytes (a zero byte or one
            // Windows-1252 has not shows otherwise): only an edited one is sent.
            const QString text = table->GetItemText(r, 1);
            // Only a cell whose text differs from the stored identifier's text replaces the stored
            // bytes.
            if (text != IdText(values_.idsEdited[coin - 1])) {
                values_.idsEdited[coin - 1] = IdFromText(text);
            }
            CoinsValues::SetEnabled(shown, coin, table->GetCheck(r, 2));
        }
    }
}

bool CQV7_CoinsDialog::CollectEdits(CQV7PageModel& model) {
    // An identifier or a value still being typed and refused is named: ending its edit would
    // drop it and write the cell's old text without a word.
    for (uikit::CGridCtrl* table : grids_) {
        // The first grid with a refused open edit stops the write. Grids before it have already
        // ended their edits.
        const QString refusal = RefusedGridEdit(*table);
        if (!refusal.isEmpty()) {
            const uikit::CCellID cell = table->GetEditingCell();
            SayRefusedAtWrite(GridFieldName(*table, cell.row, cell.col), refusal);
            return false;
        }
        table->EndEditing(); // what is typed is taken
    }
    for (const CountField& field : CountFields()) {
        // Counts are checked before UpdateData, so a refused count is named with its range rather
        // than reaching the exchange.
        if (!TypedCount(field.edit->text(), field.max)) {
            SayRefusedAtWrite(Text(field.name), CountRangeMessage(field.max));
            return false;
        }
    }
    if (!UpdateData(true)) {
        return false;
    }
    GridsToData();
    auto& coins = static_cast<CQV7CoinsModel&>(model);
    coins.moneyRefused = false;
    const PageContext& c = Context();
    // Money is taken only in operating mode 2 or for a change-giver. Otherwise the stored amounts
    // go out unchanged.
    if (c.operatingMode == 2 || c.modelClass == kClassChangeGiver) {
        MoneyTexts texts;
        texts.baseValue = baseValue_->text().toStdString();
        texts.price = price_->text().toStdString();
        texts.bonusLow = bonusLow_->text().toStdString();
        texts.bonusHigh = bonusHigh_->text().toStdString();
        for (int r = 1; r <= 16; ++r) {
            texts.coinValues[std::size_t(r - 1)] = grids_[0]->GetItemText(r, 3).toStdString();
        }
        const MoneyResult result = ApplyMoneyTexts(values_, texts);
        if (result.refused != MoneyField::None) {
            SayRefusedAtWrite(RefusedFieldName(result), RangeMessage(result.range));
            return false;
        }
        // These are only told; the write still goes on.
        if (result.bonusesSwapped) {
            uikit::MessageBox(this, Text(kIdsBonusesSwapped));
        }
        if (result.priceNotBelowBonuses) {
            uikit::MessageBox(this, Text(kIdsPriceNotBelowBonuses));
        }
    }
    // The model gets the page's values only when every step has passed.
    coins.values = values_;
    return true;
}

// The two lists alone: what is typed elsewhere on the page stays as it is.
void CQV7_CoinsDialog::OnOutputSelected(bool credit) {
    // Both indices are read, so the other list's choice is not lost when this one is corrected.
    creditIndex_ = creditOutput_->currentIndex();
    counterIndex_ = counterOutput_->currentIndex();
    int& mine = credit ? creditIndex_ : counterIndex_;
    const int other = credit ? counterIndex_ : creditIndex_;
    // With a sorter preset, outputs 4 and 5 fall back to 0. If the choice then equals the other
    // list's choice, it moves on: credit 1 picked while the counter is on 1 becomes (1 + 1) % 3 =
    // 2.
    if (Context().sorterPreset != 0 && (mine == 4 || mine == 5)) {
        mine = 0;
    }
    if (mine == other) {
        mine = (mine + 1) % 3;
    }
    creditOutput_->setCurrentIndex(creditIndex_);
    counterOutput_->setCurrentIndex(counterIndex_);
}

void CQV7_CoinsDialog::ApplySorterPreset() {
    if (Context().sorterPreset == 0) {
        return;
    }
    // With a sorter preset, a counter on 4 or 5 moves to 1 and a credit on 4 or 5 moves to 2, so
    // the two never end up equal.
    if (counterIndex_ == 4 || counterIndex_ == 5) {
        counterIndex_ = 1;
    }
    if (creditIndex_ == 4 || creditIndex_ == 5) {
        creditIndex_ = 2;
    }
    creditOutput_->setCurrentIndex(creditIndex_);
    counterOutput_->setCurrentIndex(counterIndex_);
}

void CQV7_CoinsDialog::RunCounter(bool reset) {
    // Stores the allow and output choices first. The command runs on a model of its own, which the
    // shared pointer keeps alive until its completion handler has run.
    UpdateData(true);
    auto model = std::make_shared<CQV7CoinsModel>();
    // The counter's reset changes the validator; its read does not.
    const QString change =
        reset ? CommandName(qobject_cast<QAbstractButton*>(Control(kCounterReset))) : QString();
    // Only the reset passes its button's name as the change; a read passes an empty one.
    command_.Run(
        *this,
        [model, reset](std::uint8_t session) { return model->ReadCreditCounter(session, reset); },
        [this, model] {
            // Only the counter is taken from the command's model; the rest of values_ is left as
            // it is.
            values_.creditCounter = model->values.creditCounter;
            counter_->setText(QString::number(values_.creditCounter));
        },
        change);
}

bool CQV7_CoinsDialog::CommandBusy() const {
    return command_.Busy();
}

QString CQV7_CoinsDialog::GetCoinId(int coin) const {
    if (coin < 1 || coin > int(kCoinCount)) {
        return {};
    }
    // The identifier as read from the validator, not as edited. A coin outside 1..kCoinCount gives
    // an empty text.
    return IdText(values_.idsRead[std::size_t(coin - 1)]);
}

void CQV7_CoinsDialog::SaveCoinIds() {
    // The typed identifiers are stored first, so the file holds what the grids show. This also
    // stores the checks into the viewed mask.
    GridsToData();
    uikit::FileDialogRequest request;
    request.owner = this;
    request.filter = Text(kIdsCoinIdFilter);
    request.defaultExtension = QStringLiteral("txt");
    const auto path = uikit::GetSaveFileName(request);
    // A cancelled dialog returns without writing anything.
    if (!path) {
        return;
    }
    if (!platform::ReplaceFileContents(path->toStdString(), FormatCoinIdFile(values_.idsEdited),
                                       nullptr, platform::LinkRule::Follow)) {
        uikit::MessageBox(this, Text(kIdsErrorOpeningFile));
    }
}

void CQV7_CoinsDialog::LoadCoinIds() {
    uikit::FileDialogRequest request;
    request.owner = this;
    request.filter = Text(kIdsCoinIdFilter);
    request.defaultExtension = QStringLiteral("txt");
    const auto path = uikit::GetOpenFileName(request);
    if (!path) {
        return;
    }
    // A failed load is only reported; the grids are not refilled.
    if (!LoadCoinIdFile(path->toStdString(), values_.idsEdited)) {
        uikit::MessageBox(this, Text(kIdsErrorOpeningFile));
        return;
    }
    // The grids are refilled without the money, so coin values already typed stay.
    ShowCoinGrids(false);
    update();
}

} // namespace qv4hd
