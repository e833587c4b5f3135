// "Backup / Restore codes": the reader's current operator, location and machine codes beside
// the old codes of the codes-change feature; ">>" copies the current codes into the old ones,
// "<<" the other way. Edits values only; the mode page takes them after OK.
#pragma once

#include <cstdint>

#include "uikit/dialog.h"

class QLineEdit;

namespace tolvane {

class CBackupRestoreCodesDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CBackupRestoreCodesDialog(QWidget* parent = nullptr);

    std::uint32_t currentLocation = 0;
    std::uint32_t oldLocation = 0;
    std::uint32_t currentMachine = 0;
    std::uint32_t oldMachine = 0;
    std::uint32_t currentOperator = 0;
    std::uint32_t oldOperator = 0;

    void OnBackup();
    void OnRestore();

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    QLineEdit* edits_[6]; // current location, old location, current machine, old machine, ...
};

} // namespace tolvane
