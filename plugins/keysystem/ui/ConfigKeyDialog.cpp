/*
 * Builds the configuration-key dialog: coloured group boxes of option check boxes and channel
 * grids, three requirement panes in a status bar, and OK/Cancel. The option state lives in
 * selection_, while the boxes, groups and grids are kept in maps keyed by id. A click passes
 * through ApplyConfigCoupling into selection_, and ShowSelection mirrors the result back. Recount
 * reads the grids and builds trial data with BuildConfigurationData to get bytes, slot changes and
 * keys, and ShowRequirements puts these into the panes after every change. OnOK recounts once more
 * and will not close while the key count exceeds CConfigKeyData::kMaxKeys.
 */
#include "ui/ConfigKeyDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <pluginsupport/SxGroupBox.h>

#include "model/KeySystemTextIds.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/grid_cell.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/status_panes.h"

namespace tolvane {

namespace {

constexpr int kRowHeight = 20;
constexpr int kNumberWidth = 49;
constexpr int kCheckWidth = 40;
constexpr int kPaneWidth = 150;
constexpr int kCoinRows = 15;
constexpr int kNoteRows = 7;

// Grid check cells call back through a plain function with a void* context, so the dialog pointer
// given in BuildGrid is cast back here. Row and column are ignored because Recount rereads every
// grid.
void CellToggled(void* dialog, int, int) {
    static_cast<CTLNKeyTabDialog_ConfigurationKeyDialog*>(dialog)->OnGridToggled();
}

} // namespace

CTLNKeyTabDialog_ConfigurationKeyDialog::CTLNKeyTabDialog_ConfigurationKeyDialog(
    QWidget* parent, const ConfigKeyReader& reader, const ConfigKeySources& sources)
    : uikit::CDialog(parent), reader_(reader), sources_(sources) {
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QGridLayout;
    outer->addLayout(columns, 1);

    // Each group box is stored in groups_ under its id, so that EnableOptions can enable or
    // disable it through ConfigOptionEnabled.
    const auto group = [this](int id, const QColor& colour) {
        CSxGroupBox* box = ColouredGroupBox(this, kConfigKeyDialogTemplate, id, colour, 700, 1);
        groups_[id] = box;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 14, 6, 4);
        layout->setSpacing(1);
        return box;
    };
    // Each box is recorded in boxes_, and its click passes only the id on; OnCheckBoxClicked then
    // reads the box's checked state from the map.
    const auto check = [this](QWidget* box, int id) {
        auto* b = WithId(new QCheckBox(box), id);
        box->layout()->addWidget(b);
        boxes_[id] = b;
        connect(b, &QCheckBox::clicked, this, [this, id] { OnCheckBoxClicked(id); });
        return b;
    };
    // grids_ must hold the grid before BuildGrid runs, because BuildGrid looks it up by id with
    // at().
    const auto grid = [this](QWidget* box, int id, int rows) {
        auto* g = WithId(new uikit::CGridCtrl(box), id);
        grids_[id] = g;
        box->layout()->addWidget(g);
        BuildGrid(id, rows);
    };

    QWidget* mode = group(config_key::kModeGroup, QColor(255, 0, 0));
    for (int id :
         {config_key::kOperatorCode, config_key::kLocationCode, config_key::kMachineCode,
          config_key::kMachineSerial, config_key::kMdbAddress, config_key::kMdbTimeout,
          config_key::kCurrencyBase, config_key::kVendingMode, config_key::kVendingFailure,
          config_key::kPriceMng, config_key::kMaxRecharge, config_key::kRechargeUnit,
          config_key::kEnabledKeys, config_key::kParallelMono, config_key::kParallelMulti}) {
        check(mode, id);
    }
    QWidget* audit = group(config_key::kAuditGroup, QColor(0, 0, 255));
    for (int id : {config_key::kResetPartial, config_key::kResetCoin, config_key::kResetNotes,
                   config_key::kResetPrice, config_key::kResetHappyHours}) {
        check(audit, id);
    }
    QWidget* happy = group(config_key::kHappyHourGroup, QColor(203, 125, 10));
    check(happy, config_key::kHappyHour1);
    check(happy, config_key::kHappyHour2);
    QWidget* bonus = group(config_key::kBonusGroup, QColor(0, 125, 0));
    check(bonus, config_key::kBonusPolicy);
    QWidget* discount = group(config_key::kDiscountGroup, QColor(0, 125, 0));
    check(discount, config_key::kDiscountKeyPolicy);
    QWidget* coins = group(config_key::kCoinGroup, QColor(0, 0, 255));
    check(coins, config_key::kCoinValidatorCfg);
    grid(coins, config_key::kCoinGrid, kCoinRows);
    QWidget* notes = group(config_key::kNotesGroup, QColor(0, 0, 255));
    check(notes, config_key::kNotesValidatorCfg);
    grid(notes, config_key::kNotesGrid, kNoteRows);
    QWidget* blackList = group(config_key::kBlackListGroup, QColor(0, 0, 0));
    // The black-list, cash and keys grids take their row counts from the reader, e.g. a priceLines
    // of 10 gives channel rows 1 to 10 under the header.
    grid(blackList, config_key::kBlackListGrid, static_cast<int>(reader_.blackListSize));
    QWidget* cash = group(config_key::kCashGroup, QColor(0, 190, 0));
    grid(cash, config_key::kCashGrid, static_cast<int>(reader_.priceLines));
    QWidget* keys = group(config_key::kKeysGroup, QColor(0, 190, 0));
    grid(keys, config_key::kKeysGrid, static_cast<int>(reader_.priceLines));

    auto* left = new QVBoxLayout;
    left->addWidget(mode);
    left->addWidget(audit);
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    for (QWidget* w : {happy, bonus, discount}) {
        middle->addWidget(w);
    }
    middle->addWidget(coins, 1);
    columns->addLayout(left, 0, 0);
    columns->addLayout(middle, 0, 1);
    int column = 2;
    // Notes, black list, cash and keys fill grid columns 2 to 5.
    for (QWidget* w : {notes, blackList, cash, keys}) {
        columns->addWidget(w, 0, column++);
    }
    AddOkCancel(this, outer);

    // The status bar gets four panes, whose labels are stored in panes_. ShowRequirements rewrites
    // only the first three; the last keeps its blank-requirement text.
    statusBar_ = uikit::CreatePaneStatusBar(this,
                                            {{Text(kIdsRequiredBytes), kPaneWidth},
                                             {Text(kIdsRequiredBlocks), kPaneWidth},
                                             {Text(kIdsRequiredKeys), kPaneWidth},
                                             {Text(kIdsRequiredBlank), 0}},
                                            panes_);
    outer->addWidget(statusBar_);
    KeySystemResources().ApplyDialogTexts(this, kConfigKeyDialogTemplate);
    resize(1000, 640);
    // EnableOptions must come before Recount: CheckedRows returns nothing for a disabled grid, so
    // the first counts already leave out grids that do not apply to this reader.
    EnableOptions();
    Recount();
    ShowRequirements();
}

CTLNKeyTabDialog_ConfigurationKeyDialog::~CTLNKeyTabDialog_ConfigurationKeyDialog() = default;

// Returns nullptr for an unknown id, unlike the at() lookups used inside the dialog, which throw.
QCheckBox* CTLNKeyTabDialog_ConfigurationKeyDialog::CheckBox(int id) const {
    const auto it = boxes_.find(id);
    return it != boxes_.end() ? it->second : nullptr;
}

QWidget* CTLNKeyTabDialog_ConfigurationKeyDialog::Group(int id) const {
    const auto it = groups_.find(id);
    return it != groups_.end() ? it->second : nullptr;
}

uikit::CGridCtrl* CTLNKeyTabDialog_ConfigurationKeyDialog::Grid(int id) const {
    const auto it = grids_.find(id);
    return it != grids_.end() ? it->second : nullptr;
}

// at() throws std::out_of_range for an index beyond the panes.
QLabel* CTLNKeyTabDialog_ConfigurationKeyDialog::Pane(int index) const {
    return panes_.at(static_cast<std::size_t>(index));
}

// Row 0 and column 0 are fixed headers, so channel r sits at row r and the grid has rows+1 rows;
// e.g. kCoinRows 15 gives 16. Redraw stays off while the cells are set up.
void CTLNKeyTabDialog_ConfigurationKeyDialog::BuildGrid(int id, int rows) {
    uikit::CGridCtrl* g = grids_.at(id);
    g->SetRedraw(false);
    g->SetRowCount(rows + 1);
    g->SetColumnCount(2);
    g->SetFixedRowCount(1);
    g->SetFixedColumnCount(1);
    g->SetColumnWidth(0, kNumberWidth);
    g->SetColumnWidth(1, kCheckWidth);
    g->SetItemText(0, 0, Text(kIdsConfigKeyChannelHead));
    g->SetItemText(0, 1, Text(kIdsConfigKeySelectHead));
    for (int r = 0; r <= rows; ++r) {
        g->SetRowHeight(r, kRowHeight);
    }
    for (int r = 1; r <= rows; ++r) {
        g->SetItemText(r, 0, QString::number(r));
        auto* cell = g->SetCellType<uikit::CGridCellCheckCallback>(r, 1);
        cell->SetCallback(&CellToggled, this);
    }
    g->SetRedraw(true);
    g->setMinimumWidth(kNumberWidth + kCheckWidth + 24);
}

void CTLNKeyTabDialog_ConfigurationKeyDialog::EnableOptions() {
    for (const auto& [id, box] : boxes_) {
        box->setEnabled(ConfigOptionEnabled(id, reader_));
    }
    for (const auto& [id, g] : grids_) {
        g->setEnabled(ConfigOptionEnabled(id, reader_));
    }
    for (const auto& [id, box] : groups_) {
        box->setEnabled(ConfigOptionEnabled(id, reader_));
    }
}

// The set holds channel numbers starting at 1, matching the labels in column 0. A disabled grid
// counts as having nothing selected.
std::set<int> CTLNKeyTabDialog_ConfigurationKeyDialog::CheckedRows(int gridId) const {
    std::set<int> rows;
    const uikit::CGridCtrl* g = grids_.at(gridId);
    if (!g->isEnabled()) {
        return rows;
    }
    for (int r = 1; r < g->GetRowCount(); ++r) {
        if (g->GetCheck(r, 1)) {
            rows.insert(r);
        }
    }
    return rows;
}

void CTLNKeyTabDialog_ConfigurationKeyDialog::Recount() {
    selection_.coinRows = CheckedRows(config_key::kCoinGrid);
    selection_.noteRows = CheckedRows(config_key::kNotesGrid);
    selection_.blackListRows = CheckedRows(config_key::kBlackListGrid);
    selection_.cashRows = CheckedRows(config_key::kCashGrid);
    selection_.keyRows = CheckedRows(config_key::kKeysGrid);
    const CConfigKeyData dry = BuildConfigurationData(reader_, selection_, sources_);
    // When no bytes are needed, the key count shown is 0 whatever Keys() reports.
    keys_ = dry.TotalBytes() == 0 ? 0 : dry.Keys();
    bytes_ = dry.TotalBytes();
    blocks_ = dry.SlotChanges();
}

void CTLNKeyTabDialog_ConfigurationKeyDialog::ShowRequirements() {
    // Only the first three panes are written, each as its label text, a space and the count.
    const std::pair<std::uint32_t, int> shown[] = {
        {kIdsRequiredBytes, bytes_}, {kIdsRequiredBlocks, blocks_}, {kIdsRequiredKeys, keys_}};
    for (std::size_t i = 0; i < 3; ++i) {
        panes_[i]->setText(Text(shown[i].first) + QStringLiteral(" ") +
                           QString::number(shown[i].second));
    }
}

void CTLNKeyTabDialog_ConfigurationKeyDialog::ShowSelection() {
    for (const auto& [id, box] : boxes_) {
        box->setChecked(selection_.Has(id));
    }
}

// After the coupling, selection_ decides every box: ShowSelection re-ticks all boxes from it,
// including the one just clicked. The counts are then rebuilt from the new selection.
void CTLNKeyTabDialog_ConfigurationKeyDialog::OnCheckBoxClicked(int id) {
    ApplyConfigCoupling(selection_, id, boxes_.at(id)->isChecked(), reader_);
    ShowSelection();
    Recount();
    ShowRequirements();
    update();
}

void CTLNKeyTabDialog_ConfigurationKeyDialog::OnGridToggled() {
    Recount();
    ShowRequirements();
}

// Recount runs first, so the limit is checked against the grids' present ticks and the present
// selection.
void CTLNKeyTabDialog_ConfigurationKeyDialog::OnOK() {
    Recount();
    if (keys_ > CConfigKeyData::kMaxKeys) {
        uikit::MessageBox(this, Text(kIdsConfigKeyTooMany).arg(keys_).arg(CConfigKeyData::kMaxKeys),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        return; // the dialog stays open for a smaller choice
    }
    EndDialog(uikit::IDOK);
}

} // namespace tolvane
