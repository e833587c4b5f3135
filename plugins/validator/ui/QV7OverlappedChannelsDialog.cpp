/*
 * A small dialog that shows two channels' records side by side in an editable grid, under a header
 * grid of measure names. SetChannels stores both channel numbers and records and fills the grid at
 * once. OK closes any open cell edit, reads the rows back into the stored records and ends the
 * dialog. The grids are sized again whenever the dialog is shown or its font changes.
 */
#include "ui/QV7OverlappedChannelsDialog.h"

#include <QEvent>
#include <QPushButton>

#include "model/ChannelsPageIds.h"
#include "ui/ChannelGrid.h"
#include "ui/ValidatorTexts.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

// The header titles in column order, ten in all: the HFL and HFU measures each appear twice, as
// name-min and name-max, for example the HFL name, a hyphen and the min word.
QStringList MeasureNames() {
    const QString hfl = Text(kIdsHflName);
    const QString hfu = Text(kIdsHfuName);
    const QString min = Text(kIdsMinWord);
    const QString max = Text(kIdsMaxWord);
    const auto joined = [](const QString& a, const QString& b) {
        return a + QStringLiteral("-") + b;
    };
    return {joined(hfl, min), joined(hfl, max),   joined(hfu, min),   joined(hfu, max),
            Text(kIdsLfName), Text(kIdsVhflName), Text(kIdsVhfuName), Text(kIdsVlfName),
            Text(kIdsVhName), Text(kIdsDimName)};
}

} // namespace

CQV7_OverlappedChannelsDialog::CQV7_OverlappedChannelsDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard) {
    using namespace overlap_dialog;
    headerGrid_ = new uikit::CGridCtrl(this);
    uikit::SetControlId(headerGrid_, kHeaderGrid);
    PlaceControl(headerGrid_, QRect(24, 7, 470, 15));
    channelGrid_ = new uikit::CGridCtrl(this);
    uikit::SetControlId(channelGrid_, kChannelGrid);
    PlaceControl(channelGrid_, QRect(7, 21, 574, 40));
    ok_ = new QPushButton(this);
    uikit::SetControlId(ok_, kOk);
    ok_->setDefault(true);
    PlaceControl(ok_, QRect(443, 70, 63, 23));
    cancel_ = new QPushButton(this);
    uikit::SetControlId(cancel_, kCancel);
    PlaceControl(cancel_, QRect(518, 70, 63, 23));
    ValidatorResources().ApplyDialogTexts(this, kOverlapTemplate);
    SetTemplateSize(588, 100);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });

    // The grids' setup comes after the dialog texts and template size, and the sizing comes last
    // because it takes the dialog's font and base units.
    SetUpChannelGrid(*channelGrid_, 2);
    ColourChannelRows(*channelGrid_, true);
    SetUpMeasureHeaderGrid(*headerGrid_, MeasureNames());
    SizeChannelGrids(*channelGrid_, *headerGrid_, font(), BaseUnits());
}

// The stored copies are what OK later overwrites with the user's edits.
void CQV7_OverlappedChannelsDialog::SetChannels(std::uint8_t first, const ChannelRecord& a,
                                                std::uint8_t second, const ChannelRecord& b) {
    numbers_[0] = first;
    numbers_[1] = second;
    records_[0] = a;
    records_[1] = b;
    ExchangeChannels(true);
}

// The two channels sit in grid rows 1 and 2. Towards the grid, column 0 gets the number padded to
// two places (7 becomes " 7"). Back from the grid, only the records are read; each row is read
// over the record it replaces, and the numbers never change.
void CQV7_OverlappedChannelsDialog::ExchangeChannels(bool toGrid) {
    for (int i = 0; i < 2; ++i) {
        if (toGrid) {
            channelGrid_->SetItemText(i + 1, 0, QString::asprintf("%2u", unsigned(numbers_[i])));
            FillChannelRow(*channelGrid_, i + 1, records_[i]);
        } else {
            records_[i] = ChannelRowRecord(*channelGrid_, i + 1, records_[i]);
        }
    }
    if (toGrid) {
        channelGrid_->viewport()->update();
    }
}

void CQV7_OverlappedChannelsDialog::OnOK() {
    // An edit still open in a cell would otherwise be missed by the read-back.
    channelGrid_->EndEditing();
    ExchangeChannels(false);
    EndDialog(uikit::IDOK);
}

// Column sizes follow the font, so a font change sizes both grids again.
void CQV7_OverlappedChannelsDialog::changeEvent(QEvent* event) {
    uikit::CDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        SizeChannelGrids(*channelGrid_, *headerGrid_, font(), BaseUnits());
    }
}

void CQV7_OverlappedChannelsDialog::showEvent(QShowEvent* event) {
    SizeChannelGrids(*channelGrid_, *headerGrid_, font(), BaseUnits());
    uikit::CDialog::showEvent(event);
}

} // namespace qv4hd
