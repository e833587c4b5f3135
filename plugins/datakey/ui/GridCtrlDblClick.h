// The audit grid: uikit's grid whose audit cells carry the record they show and report a
// double click to a function the window chooses, with the window's user data.
#pragma once

#include "model/AuditRecord.h"
#include "uikit/grid_ctrl.h"

namespace tallivon {

// A plain function taking the user data, the row and the column.
using DoubleClickCallback = void (*)(void* userData, int row, int col);

class CGridCtrlDblClick : public uikit::CGridCtrl {
    Q_OBJECT
public:
    explicit CGridCtrlDblClick(QWidget* parent = nullptr);
    ~CGridCtrlDblClick() override;

    // Set by the owner before the first row is filled. A grid without a callback calls nothing.
    void* userData = nullptr;
    DoubleClickCallback callback = nullptr;

private:
    // Called by the grid for a double click on a scrolling cell (the focus cell).
    static void OnCellDoubleClick(void* grid, int row, int col);
};

// A cell of an audit row: its text and the record of the row.
class CGridCellDblClick : public uikit::CGridCell {
public:
    const HJAuditRecord* record = nullptr;
};

} // namespace tallivon
