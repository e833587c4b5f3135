/*
 * Builds and runs the validator page of the reader window: a coin side and a note side, each with
 * two radio groups and a grid of channel values, and the note side also with a key-required check
 * box. A static registration ties the page slot to a factory for the model and one for the page.
 * ShowModel copies the model's values into the controls, and TakeEdits reads them back, refusing
 * the first channel cell that does not parse. Enabling reads the model's rules only when enabling;
 * greying never touches the model. Save and Load move the model's values to and from a settings
 * file, inside WithModel.
 */
#include "ui/ValidatorPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <pluginsupport/GridCellDouble.h>
#include <pluginsupport/SxGroupBox.h>

#include "model/Config.h"
#include "model/KeySystemTextIds.h"
#include "model/ModeModel.h"
#include "model/ReaderUnits.h"
#include "ui/AmountCell.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include <platform/decimal_text.h>

namespace tolvane {
namespace {

// Filter text id shared by the save and load file dialogs, so both offer the same file type.
constexpr std::uint32_t kValidatorFilter = kIdsValidatorFilter;

// The page factory casts the generic model to the validator model, so it must be handed the model
// that the first factory of this registration made.
const CTLNPageRegistration kValidatorsRegistration(
    PageSlot::Validators,
    {[] { return std::make_unique<CValidatorDialogModel>(); },
     [](CPageModel& m) {
         return new CTLNReaderTabDialog_ValidatorDialog(static_cast<CValidatorDialogModel&>(m));
     }});

// Channel rows 1 to `channels`, the channel number in column 0 and its value in column 1.
uikit::CGridCtrl* ChannelGrid(CTLNReaderTabDialog_ValidatorDialog* page, QWidget* parent, int id,
                              int channels) {
    // Row 0 and column 0 are fixed headers, so the grid has channels + 1 rows, and channel n sits
    // in row n.
    auto* grid = WithId(new uikit::CGridCtrl(parent), id);
    grid->SetEditable(true);
    grid->SetRowCount(channels + 1);
    grid->SetColumnCount(2);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetDefaultBkColour(QColor(255, 255, 224));
    for (int row = 0; row <= channels; ++row) {
        grid->SetRowHeight(row, 18);
    }
    grid->SetItemText(0, 0, Text(kIdsGridChannel));
    grid->SetItemText(0, 1, Text(kIdsGridValue));
    for (int row = 1; row <= channels; ++row) {
        grid->SetItemText(row, 0, QString::number(row));
        // Each value cell checks its text as it is typed, through the page's ChannelRefusal, keyed
        // by grid id and row.
        grid->SetCellType<CAmountCell>(row, 1)->SetCheck(
            [page, id, row](const QString& text) { return page->ChannelRefusal(id, row, text); });
        // Placeholder until ShowModel writes the model's value.
        grid->SetItemText(row, 1, QStringLiteral("0.00"));
    }
    return grid;
}

// A group of radios in a coloured box; none is checked until the model gives one.
template <std::size_t N>
CSxGroupBox* RadioBox(QWidget* parent, int boxId, const int (&ids)[N], const QColor& color,
                      std::array<QRadioButton*, N>& radios) {
    // The button group is a child of the box and is exclusive, so at most one radio is checked
    // once the user picks one; a radio's index in `radios` is the value it stands for.
    CSxGroupBox* box = ColouredGroupBox(parent, kValidatorPageTemplate, boxId, color, 700, 2);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 14, 6, 4);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < N; ++i) {
        radios[i] = WithId(new QRadioButton(box), ids[i]);
        group->addButton(radios[i]);
        layout->addWidget(radios[i]);
    }
    return box;
}

// A value matching no index, for example -1, leaves every radio unchecked; an exclusive group
// would not let the checked radio be cleared, so exclusivity is off while the checks are set.
template <std::size_t N> void ShowChoice(std::array<QRadioButton*, N>& radios, std::int32_t value) {
    auto* group = radios[0]->group();
    group->setExclusive(false); // so that "none chosen" can be shown
    for (std::size_t i = 0; i < N; ++i) {
        radios[i]->setChecked(static_cast<std::int32_t>(i) == value);
    }
    group->setExclusive(true);
}

// When no radio is checked, `value` keeps what it held, so an unset choice goes back to the model
// unchanged.
template <std::size_t N>
void TakeChoice(const std::array<QRadioButton*, N>& radios, std::int32_t& value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (radios[i]->isChecked()) {
            value = static_cast<std::int32_t>(i);
        }
    }
}

} // namespace

// boxes_ holds the coin box and its two radio boxes at 0 to 2 and the note side at 3 to 5;
// ApplyEnabling relies on that pairing of i and i + 3.
CTLNReaderTabDialog_ValidatorDialog::CTLNReaderTabDialog_ValidatorDialog(
    CValidatorDialogModel& model)
    : CTLNPage(kValidatorPageTemplate, &model) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    auto* sides = new QHBoxLayout();
    top->addLayout(sides, 1);

    boxes_[0] = ColouredGroupBox(this, kValidatorPageTemplate, validator_page::kCoinBox,
                                 QColor(194, 171, 3), 700, 2);
    auto* coin = new QGridLayout(boxes_[0]);
    coin->setContentsMargins(6, 14, 6, 4);
    boxes_[1] = RadioBox(boxes_[0], validator_page::kCoinOutputBox, validator_page::kCoinOutput,
                         QColor(225, 198, 4), coinOutput_);
    boxes_[2] = RadioBox(boxes_[0], validator_page::kCoinEnableBox, validator_page::kCoinEnable,
                         QColor(225, 198, 4), coinEnable_);
    coinGrid_ = ChannelGrid(this, boxes_[0], validator_page::kCoinGrid, kCoinCount);
    coin->addWidget(boxes_[1], 0, 0);
    coin->addWidget(boxes_[2], 1, 0);
    // The grid spans the rows of both radio boxes plus row 2, whose stretch takes up the spare
    // height.
    coin->addWidget(coinGrid_, 0, 1, 3, 1);
    coin->setRowStretch(2, 1);
    sides->addWidget(boxes_[0]);

    boxes_[3] = ColouredGroupBox(this, kValidatorPageTemplate, validator_page::kNoteBox,
                                 QColor(2, 134, 45), 700, 2);
    auto* note = new QGridLayout(boxes_[3]);
    note->setContentsMargins(6, 14, 6, 4);
    boxes_[4] = RadioBox(boxes_[3], validator_page::kNoteOutputBox, validator_page::kNoteOutput,
                         QColor(3, 167, 56), noteOutput_);
    boxes_[5] = RadioBox(boxes_[3], validator_page::kNoteEnableBox, validator_page::kNoteEnable,
                         QColor(3, 167, 56), noteEnable_);
    keyRequired_ = WithId(new QCheckBox(boxes_[3]), validator_page::kKeyRequired);
    noteGrid_ = ChannelGrid(this, boxes_[3], validator_page::kNoteGrid, kNoteCount);
    note->addWidget(boxes_[4], 0, 0);
    note->addWidget(boxes_[5], 1, 0);
    note->addWidget(keyRequired_, 2, 0);
    // On the note side the grid spans four rows, as the key-required box adds one, and row 3
    // stretches.
    note->addWidget(noteGrid_, 0, 1, 4, 1);
    note->setRowStretch(3, 1);
    sides->addWidget(boxes_[3]);

    auto* buttons = new QHBoxLayout();
    top->addLayout(buttons);
    buttons->addStretch(1);
    save_ = WithId(new QPushButton(this), validator_page::kSave);
    load_ = WithId(new QPushButton(this), validator_page::kLoad);
    buttons->addWidget(save_);
    buttons->addWidget(load_);

    // Runs after every control of the template has been created, so each one exists when the texts
    // are applied.
    KeySystemResources().ApplyDialogTexts(this, kValidatorPageTemplate);
    connect(save_, &QPushButton::clicked, this,
            &CTLNReaderTabDialog_ValidatorDialog::SaveValidatorFile);
    connect(load_, &QPushButton::clicked, this, &CTLNReaderTabDialog_ValidatorDialog::OnLoad);
}

CTLNReaderTabDialog_ValidatorDialog::~CTLNReaderTabDialog_ValidatorDialog() = default;

// An empty result means the text is accepted; otherwise the refusal names the range from 0 to
// 0xFFFF units, written with the decimals the grids were last shown with.
QString CTLNReaderTabDialog_ValidatorDialog::ChannelRefusal(int grid, int row,
                                                            const QString& text) const {
    // The decimals the grids were last shown with: the model is the poll worker's while the
    // user types.
    constexpr std::uint32_t kChannelLimit = 0xFFFF;
    if (ParseUnits(text.toStdString(), shownDecimals_, kChannelLimit)) {
        return {};
    }
    return RefusalText({PageSlot::Validators, grid, row, 1,
                        platform::FormatScaledDecimal(0, shownDecimals_),
                        platform::FormatScaledDecimal(kChannelLimit, shownDecimals_)});
}

// shownDecimals_ is set here, before the grids are filled, so ChannelRefusal checks typing against
// the scale the user sees; grid rows are offset by one for the header.
void CTLNReaderTabDialog_ValidatorDialog::ShowModel() {
    const CValidatorDialogModel& m = ValidatorModel();
    const CValidatorValues& v = m.Values();
    shownDecimals_ = m.Reader().currencyDecimals;
    for (int i = 0; i < kCoinCount; ++i) {
        coinGrid_->SetItemText(i + 1, 1, QString::fromStdString(m.ChannelText(v.coins[i])));
    }
    for (int i = 0; i < kNoteCount; ++i) {
        noteGrid_->SetItemText(i + 1, 1, QString::fromStdString(m.ChannelText(v.notes[i])));
    }
    ShowChoice(coinOutput_, v.coinOutput);
    ShowChoice(coinEnable_, v.coinEnable);
    ShowChoice(noteOutput_, v.noteOutput);
    ShowChoice(noteEnable_, v.noteEnable);
    keyRequired_->setChecked(v.keyRequired != 0);
}

// Always reports the page as shown, and enables it by the model's rules.
bool CTLNReaderTabDialog_ValidatorDialog::ShowPage() {
    ShowModel();
    EnableControls(true);
    return true;
}

// Enabling asks the model which sides apply, so it is only called when the model is this thread's;
// disabling needs no model.
void CTLNReaderTabDialog_ValidatorDialog::EnableControls(bool enable) {
    if (!enable) {
        ApplyEnabling(false, false);
        return;
    }
    const ValidatorEnabling x = ValidatorModel().Enabling();
    ApplyEnabling(x.coins, x.notes);
}

// Save and Load follow the coin side only; the key-required box follows the notes.
void CTLNReaderTabDialog_ValidatorDialog::ApplyEnabling(bool coins, bool notes) {
    for (int i = 0; i < 3; ++i) {
        boxes_[i]->setEnabled(coins);
        boxes_[i + 3]->setEnabled(notes);
    }
    coinGrid_->setEnabled(coins);
    noteGrid_->setEnabled(notes);
    keyRequired_->setEnabled(notes);
    save_->setEnabled(coins);
    load_->setEnabled(coins);
}

void CTLNReaderTabDialog_ValidatorDialog::DisableControls() {
    // Greying comes from the window at any time, when the model is not this thread's.
    ApplyEnabling(false, false);
}

// Reads the coin grid and then the note grid; at the first cell that does not parse it shows the
// refusal with the model's range and returns false. Values of rows before that cell stay written
// into the model, and the radio choices and the key flag are taken only once every cell has
// parsed.
bool CTLNReaderTabDialog_ValidatorDialog::TakeEdits() {
    CValidatorDialogModel& m = ValidatorModel();
    CValidatorValues& v = m.Values();
    for (auto [grid, values, count] : {std::tuple{coinGrid_, v.coins.data(), kCoinCount},
                                       std::tuple{noteGrid_, v.notes.data(), kNoteCount}}) {
        for (int i = 0; i < count; ++i) {
            const auto value = m.ParseChannel(grid->GetItemText(i + 1, 1).toStdString());
            if (!value) {
                ShowRefusal({{PageSlot::Validators, uikit::ControlId(grid), i + 1, 1},
                             m.ChannelMinimum(),
                             m.ChannelMaximum()});
                return false;
            }
            values[i] = *value;
        }
    }
    TakeChoice(coinOutput_, v.coinOutput);
    TakeChoice(coinEnable_, v.coinEnable);
    TakeChoice(noteOutput_, v.noteOutput);
    TakeChoice(noteEnable_, v.noteEnable);
    v.keyRequired = keyRequired_->isChecked() ? 1 : 0;
    return true;
}

// Names only grid cells: for a note grid refusal in row 3, the line text is filled with the note
// box caption and 3; other controls get an empty name.
QString CTLNReaderTabDialog_ValidatorDialog::FieldName(const FieldPlace& place) const {
    if (place.control != validator_page::kCoinGrid && place.control != validator_page::kNoteGrid) {
        return {};
    }
    const int box = place.control == validator_page::kCoinGrid ? validator_page::kCoinBox
                                                               : validator_page::kNoteBox;
    return Text(kIdsFieldLine).arg(FieldCaption(kValidatorPageTemplate, box)).arg(place.line);
}

// Grid refusals focus the offending cell; any other control goes to the base page's handling.
void CTLNReaderTabDialog_ValidatorDialog::FocusField(const FieldRefusal& refusal) {
    uikit::CGridCtrl* grid = refusal.control == validator_page::kCoinGrid   ? coinGrid_
                             : refusal.control == validator_page::kNoteGrid ? noteGrid_
                                                                            : nullptr;
    if (grid == nullptr) {
        CTLNPage::FocusField(refusal);
        return;
    }
    grid->setFocus(Qt::OtherFocusReason);
    grid->SetFocusCell(refusal.line, refusal.column);
}

// The same reading as TakeEdits, called by the page set before a write.
bool CTLNReaderTabDialog_ValidatorDialog::CollectEdits() {
    return TakeEdits();
}

// The suggested file name comes from the reader's kind and operating mode; the edits are taken
// only after a path is chosen, so a cancelled dialog leaves the model as it was, and a refused
// cell stops the save.
void CTLNReaderTabDialog_ValidatorDialog::SaveValidatorFile() {
    WithModel([this] {
        CValidatorDialogModel& m = ValidatorModel();
        const auto path = AskSettingsFileToSave(
            this, kValidatorFilter, "tlv",
            CModeDialogModel::ModeNameId(m.Reader().deviceKind, m.Reader().operatingMode));
        if (!path || !TakeEdits()) {
            return;
        }
        std::string error;
        if (!m.SaveSettingsFile(*path, &error)) {
            ShowSaveFailure(this, error);
        }
    });
}

// The file is chosen before the model is taken, and the load runs inside WithModel.
void CTLNReaderTabDialog_ValidatorDialog::OnLoad() {
    const auto path = AskSettingsFileToLoad(this, kValidatorFilter, "tlv");
    if (!path) {
        return;
    }
    WithModel([this, file = *path] {
        CValidatorDialogModel& m = ValidatorModel();
        m.LoadSettingsFile(file);
        // A file that did not open ends here silently; elements missing from an opened file are
        // listed to the user.
        if (!m.LastLoadOpened()) {
            return;
        }
        ShowMissingElements(this, m.LastLoadMissing());
        // In mass production the loaded file is remembered in the settings and the configuration
        // is saved at once.
        if (tolvaneSettings.MassProduction != 0) {
            tolvaneSettings.ProductionValidatorFile = file;
            CConfig().Save();
        }
        // Re-shows the loaded values and enables the controls by the model's rules.
        ShowPage();
    });
}

} // namespace tolvane
