// The Coins page: the 64 coins with their values, levels and routes, kept consistent with the
// tube table and the tokens while the user clicks. A thin widget over model/CoinsModel.
#pragma once

#include "model/CoinsModel.h"
#include "ui/KGPage.h"

namespace uikit {
class CGridCtrl;
}

namespace cambiora {

class CKG_CoinsDialog : public CKGPage {
    Q_OBJECT
public:
    CKG_CoinsDialog();
    ~CKG_CoinsDialog() override;

    void ImageToControls() override;
    bool ControlsToImage() override;
    // Shows again the coin rows named (the token coins rewritten by the Status page).
    void ShowChangedFields(const KGChangedFields& changed) override;

    static void OnRouteClicked(void* page, int row, int col);
    static void OnEnableClicked(void* page, int row, int col);
    static void OnMaxLevelEdited(void* page, int row, int col);
    static void OnValueEdited(void* page, int row, int col);

    uikit::CGridCtrl* CoinsGrid() const { return grid_; }

private:
    void InitCoinsGrid();
    CoinRows RowsShown() const;
    void ShowRow(int coin, const CoinRow& row);
    // Shows the rows that a rule changed and tells the other pages about the rest.
    void ShowRule(const CoinRows& rows, const KGChangedFields& changed);
    // "Coin <coin>, <column head>:" and the range a field of `bits` bits holds.
    QString FieldRangeMessage(int coin, int column, unsigned bits) const;

    uikit::CGridCtrl* grid_ = nullptr;
};

} // namespace cambiora
