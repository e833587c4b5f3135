// "Parallel Mono-Price Tolvane Settings": the settings of a legacy reader in its parallel
// mono-price mode. A thin view over CParallelMonoModel: it edits the copy the mode page gives
// it; the page takes the settings back after OK. It talks to no reader.
#pragma once

#include "model/ParallelMonoModel.h"
#include "uikit/dialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class CSxGroupBox;

namespace tolvane {

class CTLNReaderTabDialog_ParallelMonoDialog : public uikit::CDialog {
    Q_OBJECT
public:
    CTLNReaderTabDialog_ParallelMonoDialog(const ParallelMonoSettings& settings,
                                           QWidget* parent = nullptr);

    // The settings as edited; the mode page takes them after OK.
    const ParallelMonoSettings& Settings() const { return model_.Settings(); }

    // The time edit lost the focus (or Enter was pressed in it): the time is taken at once,
    // refused with the range message when it does not fit.
    void OnTimeEdited();

protected:
    void OnOK() override;

private:
    // Shows the model: values into the controls, the enabling rules onto them.
    void ShowModel();
    // Takes the time edit's text when the user typed in it since the model's time was shown;
    // false when the text was refused (its message shown).
    bool TakeTime();

    CParallelMonoModel model_;
    QButtonGroup* mode_;
    QButtonGroup* resetType_;
    QButtonGroup* enabling_;
    QButtonGroup* resetLevel_;
    QButtonGroup* startButton_;
    QButtonGroup* countDown_;
    QLineEdit* time_;
    QLabel* timeLabel_;
    QLineEdit* maxCash_;
    QCheckBox* options_[3];
    CSxGroupBox* resetTypeBox_;
    CSxGroupBox* enablingBox_;
    CSxGroupBox* resetLevelBox_;
    CSxGroupBox* countDownBox_;
    CSxGroupBox* longTimeBox_;
};

} // namespace tolvane
