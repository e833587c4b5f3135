// The Prices page: the two price lines with their discounts, the "all prices" commands and the
// period of line A. A thin widget over model/PricesModel.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "model/PricesModel.h"
#include "ui/KGPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace uikit {
class CGridCtrl;
}

namespace cambiora {

class CKG_PricesDialog : public CKGPage {
    Q_OBJECT
public:
    CKG_PricesDialog();
    ~CKG_PricesDialog() override;

    void ImageToControls() override;
    bool ControlsToImage() override;
    void ImagePutBack() override;

    // The controls of one line.
    struct LineControls {
        uikit::CGridCtrl* grid = nullptr;
        QRadioButton* fixed = nullptr;
        QRadioButton* percent = nullptr;
        QLineEdit* fixedEdit = nullptr;
        QLineEdit* percentEdit = nullptr;
        QPushButton* apply = nullptr;
        QLineEdit* allEdit = nullptr;
        QPushButton* set = nullptr;
    };
    const LineControls& Line(PriceLine line) const { return lines_[Index(line)]; }
    QCheckBox* EnableLineBBox() const { return enableLineB_; }
    QComboBox* FromDay() const { return fromDay_; }
    QComboBox* FromMonth() const { return fromMonth_; }
    QComboBox* ToDay() const { return toDay_; }
    QComboBox* ToMonth() const { return toMonth_; }
    QLabel* PeriodText(int n) const { return n == 1 ? period1_ : period2_; }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    static std::size_t Index(PriceLine line) { return line == PriceLine::A ? 0 : 1; }
    void BuildLine(PriceLine line, QWidget* box);
    void InitGrid(uikit::CGridCtrl* grid);
    QString PriceField(PriceLine line, int row, int col) const;
    QString GroupTitle(int id) const;
    QString FixedField(PriceLine line) const;
    QString AllPricesField(PriceLine line) const;
    void RefuseAmount(QLineEdit* edit, const QString& field);
    void PriceEdited(PriceLine line, int row, int col);
    static void OnPriceEditedA(void* page, int row, int col);
    static void OnPriceEditedB(void* page, int row, int col);
    void ShowGrid(PriceLine line, bool zeros);
    void ShowDiscountMode(PriceLine line);
    void EnableLineB(bool on);
    void FillDayList(QComboBox* days, int month);
    void SetPeriodDate(QComboBox* days, QComboBox* months, int day, int month);
    void ShowPeriod(const KGPeriod& period);
    KGPeriod PeriodShown() const;
    void UpdatePeriodTexts();
    void OnApply(PriceLine line);
    void OnSetAll(PriceLine line);
    void OnEnableLineB();
    void OnPeriodChange(bool fromMonth, bool toMonth);
    void Refuse(const QString& message);
    // Line B's prices kept while the line is off, into `stored` at its decimals; false, with
    // the message naming the price, when one does not fit there.
    bool StoreKeptLineB(CKGImage& stored);

    std::array<LineControls, 2> lines_;
    QCheckBox* enableLineB_ = nullptr;
    QComboBox* fromDay_ = nullptr;
    QComboBox* fromMonth_ = nullptr;
    QComboBox* toDay_ = nullptr;
    QComboBox* toMonth_ = nullptr;
    QLabel* period1_ = nullptr;
    QLabel* period2_ = nullptr;
    bool lineBOn_ = true;
    // The decimals at which the image holds line B's prices as the page last showed or stored
    // them: while the line is off they are carried from there to the image's decimals at every
    // store, so they keep their value over a change of the decimals.
    unsigned lineBAt_ = 0;

    std::array<int, 2> mode_{};
    std::array<std::uint8_t, 2> percent_{};
    std::array<QString, 2> fixedText_;
    std::array<QString, 2> allText_;
};

} // namespace cambiora
