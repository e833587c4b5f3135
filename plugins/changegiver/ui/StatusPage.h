// The Status page: the change-giver's identification, its base value and options, and the two
// tokens. A thin widget over model/StatusModel.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "model/StatusModel.h"
#include "ui/KGPage.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace uikit {
class CColorEdit;
class CGridCtrl;
} // namespace uikit

namespace cambiora {

class CKG_StatusDialog : public CKGPage {
    Q_OBJECT
public:
    CKG_StatusDialog();
    ~CKG_StatusDialog() override;

    void ImageToControls() override;
    bool ControlsToImage() override;
    void ShowChangedFields(const KGChangedFields& changed) override;

    // Called by the type and value cells of a token row when an edit of them ends.
    static void OnTokenEdited(void* page, int row, int col);

    uikit::CGridCtrl* TokenGrid() const { return tokens_; }
    // The type a token's row shows now.
    TokenType TokenTypeShown(int token) const { return TypeShown(token); }
    uikit::CColorEdit* FactorySerialBox() const { return factorySerial_; }
    uikit::CColorEdit* ActualSerialBox() const { return actualSerial_; }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    void InitTokenGrid();
    void ShowIdentification();
    void ShowToken(int token);
    void ShowTokenCells(int token, const TokenCells& cells);
    void TokenEdited(int token);
    TokenType TypeShown(int token) const;
    QString TypeText(TokenType type) const;
    // The price mode that decides whether a token may be a vend token.
    std::uint8_t PriceModeShown() const;
    void RefuseTokenValue();

    QLineEdit* serial_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* location_ = nullptr;
    QLineEdit* asset_ = nullptr;
    std::array<QLineEdit*, 3> firmware_{};
    uikit::CColorEdit* factorySerial_ = nullptr;
    uikit::CColorEdit* actualSerial_ = nullptr;
    QLabel* factorySerialLabel_ = nullptr;
    QLabel* actualSerialLabel_ = nullptr;
    QComboBox* language_ = nullptr;
    QLineEdit* scaleFactor_ = nullptr;
    QSpinBox* decimals_ = nullptr;
    QCheckBox* dantrix_ = nullptr;
    std::array<QRadioButton*, 2> priority_{};
    uikit::CGridCtrl* tokens_ = nullptr;

    // The members the exchange moves; a mirror of the image.
    std::uint32_t assetNumber_ = 0;
    int dantrix_state_ = 0;
    int languageIndex_ = 0;
    std::uint8_t scale_ = 0;
    std::uint8_t decimalsValue_ = 0;
    bool decimalsTurned_ = false; // the arrows were turned since the page was filled
    int priorityIndex_ = 0;
    QString locationText_;
};

} // namespace cambiora
