// The Protocols page: the Executive and MDB settings. A thin widget over model/ProtocolsModel.
#pragma once

#include <array>

#include "model/ProtocolsModel.h"
#include "ui/KGPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace cambiora {

class CKG_ProtocolsDialog : public CKGPage {
    Q_OBJECT
public:
    CKG_ProtocolsDialog();
    ~CKG_ProtocolsDialog() override;

    void ImageToControls() override;
    bool ControlsToImage() override;

    // The price mode the list shows now (-1 for none): it decides, before any store, whether
    // a token may be a vend token.
    int PriceModeShown() const;

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    void OnPriceModeChosen();

    QCheckBox* displayPrice_ = nullptr;
    QCheckBox* escrow_ = nullptr;
    std::array<QRadioButton*, 2> overpay_{};
    QLineEdit* maxCredit_ = nullptr;
    QComboBox* priceMode_ = nullptr;
    QComboBox* vendMode_ = nullptr;
    QLineEdit* multiDelay_ = nullptr;
    QLineEdit* timeVendLimit_ = nullptr;
    QCheckBox* changeOptimization_ = nullptr;
    QCheckBox* reportLevel_ = nullptr;
    std::array<QRadioButton*, 2> level_{};
    QLineEdit* currencyCode_ = nullptr;

    KGProtocols values_;
};

} // namespace cambiora
