// The Sorting page: each coin's sorter exits, the enabled exits, the default exit and the
// custom sorter, coloured to show which exit each coin really takes.
#pragma once

#include <cstdint>
#include <optional>

#include "model/SorterModel.h"
#include "ui/QV7Page.h"

class QGroupBox;

namespace uikit {
class CGridCtrl;
class CColorEdit;
} // namespace uikit

namespace qv4hd {

class CQV7_SorterDialog : public CQV7Page {
    Q_OBJECT
public:
    explicit CQV7_SorterDialog(QWidget* parent = nullptr);

    bool CollectEdits(CQV7PageModel& model) override;
    void EnableControls(bool enable) override;
    // Colours every path cell from the grids as they are now (shown pages, override clicks).
    void RefreshColours();

    uikit::CGridCtrl* SorterGrid() const { return sorterGrid_; }
    uikit::CGridCtrl* OverrideGrid() const { return overrideGrid_; }
    uikit::CGridCtrl* CustomGrid() const { return customGrid_; }
    uikit::CColorEdit* DefaultPathEdit() const { return defaultPath_; }

protected:
    void ShowValues(const CQV7PageModel& values) override;
    void ContextChanged() override;

private:
    void SetupSorterGrid();
    void SetupOverrideGrid();
    void SetupCustomGrid();
    void FillSorterGrid();
    void EnableSorterGrids(bool enable);
    void FillOverrideGrid();
    void FillCustomGrid();
    void EnableCustomSorter(bool enable);
    SorterPath GridPath(int coin) const;
    std::optional<std::uint32_t> GridTime(int exit) const;
    bool RefusedAtWrite();
    std::uint8_t GridOverride() const;

    CSorterModel shown_; // the values the grids were filled from
    bool enabled_ = false;
    QGroupBox* defaultGroup_ = nullptr;
    QGroupBox* customGroup_ = nullptr;
    uikit::CGridCtrl* sorterGrid_ = nullptr;
    uikit::CGridCtrl* overrideGrid_ = nullptr;
    uikit::CGridCtrl* customGrid_ = nullptr;
    uikit::CColorEdit* defaultPath_ = nullptr;
};

} // namespace qv4hd
