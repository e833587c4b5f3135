#include "ui/GridCtrlDblClick.h"

namespace tallivon {

CGridCtrlDblClick::CGridCtrlDblClick(QWidget* parent) : uikit::CGridCtrl(parent) {
    SetDoubleClickCallback(&CGridCtrlDblClick::OnCellDoubleClick, this);
}

CGridCtrlDblClick::~CGridCtrlDblClick() = default;

void CGridCtrlDblClick::OnCellDoubleClick(void* grid, int row, int col) {
    auto* self = static_cast<CGridCtrlDblClick*>(grid);
    // Only the audit cells answer a double click; plain cells do nothing.
    if (self->callback == nullptr ||
        dynamic_cast<const CGridCellDblClick*>(self->GetCell(row, col)) == nullptr) {
        return;
    }
    self->callback(self->userData, row, col);
}

} // namespace tallivon
