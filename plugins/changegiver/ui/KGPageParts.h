// Small helpers the change-giver pages build their controls with.
#pragma once

#include <cstdint>

#include <QComboBox>
#include <QLabel>
#include <QString>

#include "ui/KGResources.h"
#include "ui/KGTextIds.h"
#include "uikit/framework_texts.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"

namespace cambiora {

using uikit::WithId;

// The label in front of control `control`: its text is the page's text of the label's id.
inline QLabel* ControlLabel(QWidget* parent, int control) {
    return WithId(new QLabel(parent), kLabelIdOffset + control);
}

// Fills drop-down list `list` with the `count` texts from `firstId` on, in their order.
inline void AddTextItems(QComboBox* list, std::uint32_t firstId, int count) {
    for (int i = 0; i < count; ++i) {
        list->addItem(Text(firstId + static_cast<std::uint32_t>(i)));
    }
}

// "<first column's head> <row>, <column's head>:" and the range of a byte: the message for a
// level typed in `grid` beyond the byte it is stored in ("Tube 2, Charge Level:").
inline QString ByteCellRangeMessage(const uikit::CGridCtrl& grid, int row, int column) {
    return QStringLiteral("%1 %2, %3:\n%4")
        .arg(grid.GetItemText(0, 0).simplified())
        .arg(row)
        .arg(grid.GetItemText(0, column).simplified())
        .arg(uikit::FrameworkString(uikit::FrameworkText::EnterIntegerBetween).arg(0).arg(255));
}

} // namespace cambiora
