// The Tubes page: the six tubes of the tube table, their user levels edited with the two
// corrections. A thin widget over model/TubesModel.
#pragma once

#include "model/TubesModel.h"
#include "ui/KGPage.h"

namespace uikit {
class CGridCtrl;
}

namespace cambiora {

class CKG_TubesDialog : public CKGPage {
    Q_OBJECT
public:
    CKG_TubesDialog();
    ~CKG_TubesDialog() override;

    void ImageToControls() override;
    bool ControlsToImage() override;
    // Shows again the coin, value, max level, actual and charge levels of the tubes named.
    void ShowChangedFields(const KGChangedFields& changed) override;

    static void OnMaxUserLevelEdited(void* page, int row, int col);
    static void CheckMinLevel(void* page, int row, int col);

    uikit::CGridCtrl* TubesGrid() const { return grid_; }

private:
    void InitTubesGrid();
    TubeRow RowShown(int tube) const;
    void ShowLevel(int tube, int column, const LevelShown& level);

    uikit::CGridCtrl* grid_ = nullptr;
};

} // namespace cambiora
