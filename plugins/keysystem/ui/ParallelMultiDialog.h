// "Parallel Multi-Price Tolvane Settings": the settings of a legacy reader in its parallel
// multi-price mode, with the time of each of its eight lines in a grid. A thin view over
// CParallelMultiModel: it edits the copy the mode page gives it; the page takes the settings
// back after OK. It talks to no reader.
#pragma once

#include "model/ParallelMultiModel.h"
#include "uikit/dialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class CSxGroupBox;

namespace uikit {
class CGridCtrl;
}

namespace tolvane {

class CTLNReaderTabDialog_ParallelMultiDialog : public uikit::CDialog {
    Q_OBJECT
public:
    CTLNReaderTabDialog_ParallelMultiDialog(const ParallelMultiSettings& settings,
                                            QWidget* parent = nullptr);

    // The settings as edited; the mode page takes them after OK.
    const ParallelMultiSettings& Settings() const { return model_.Settings(); }
    uikit::CGridCtrl* TimersGrid() const { return grid_; }

    // What a line time typed on grid row `row` that the reader cannot hold is refused with.
    QString LineTimeRefusal(int row) const;

protected:
    void OnOK() override;

private:
    // The enabling rules and the units onto the controls.
    void ShowEnabling();

    CParallelMultiModel model_;
    QButtonGroup* mode_;
    QButtonGroup* resetMode_;
    QButtonGroup* resetLevel_;
    QButtonGroup* outputLevel_;
    QButtonGroup* buttonLevel_;
    QButtonGroup* outputTimer_;
    QLineEdit* resetTime_;
    QLabel* unit_;
    QCheckBox* twoDecimals_;
    CSxGroupBox* outputTimerBox_;
    CSxGroupBox* timersBox_;
    uikit::CGridCtrl* grid_;
};

} // namespace tolvane
