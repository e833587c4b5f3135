// The "Transponder Key" page: a thin view over CKeyPageModel. The window's poll cycle reads the
// key in the reader's field into the model's image and calls ShowKey; a user who types the
// key's three codes may change it and write it back ("Write on Key!") or erase it; on a legacy
// reader in MDB mode the key is read on request ("Read Key (MDB)"). Every device operation
// runs on the window's command worker with the bus token held from its first request to its
// last, so the window keeps painting while the page is greyed. A key shown with a
// configuration privilege is written through the configuration-key path (KeyPageConfig.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/KeyCommands.h"
#include "model/KeyPageModel.h"
#include "ui/TLNPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CSxGroupBox;

namespace tolvane {

class CTLNKeyTabDialog_ConfigurationKeyDialog;

class CTLNKeyTabDialog : public CTLNKeyPage {
    Q_OBJECT
public:
    explicit CTLNKeyTabDialog(CKeyPageModel& model);
    ~CTLNKeyTabDialog() override;

    CKeyPageModel& Key() const { return static_cast<CKeyPageModel&>(*Model()); }
    // Where the currency list is read from without a window (tests).
    void SetCurrencyListPath(std::string path) { currencyListPath_ = std::move(path); }

    // Reads the currency list and sets the controls up for the reader.
    void InitPage() override;
    void DisableControls() override;
    void ShowKey() override;
    void ShowCodes(bool shown) override;
    void EnableMdbKeyRead() override;

    // The handlers.
    void OnWriteOnKey();
    void OnEraseKey();
    void OnReadKeyMdb();
    // The focus left a code edit.
    void OnCodeLeft(KeyCode which);
    // The privilege combo's selection was confirmed.
    void OnPrivilegeChosen(int index);

    // Controls, for the window and tests.
    QLineEdit* Edit(int id) const;
    QComboBox* CurrencyCombo() const { return currency_; }
    QComboBox* PrivilegeCombo() const { return privilege_; }
    QLabel* BonusDate() const { return bonusDate_; }
    QPushButton* Button(int id) const;
    QLabel* StatusLabel() const { return status_; }
    // The configuration-key selection dialog while it is open (tests), else null.
    CTLNKeyTabDialog_ConfigurationKeyDialog* OpenSelectionDialog() const { return selection_; }

private:
    KeyEdits CollectKeyEdits() const;
    void SetCodeEchoHidden(bool hidden);
    void EnableShownKey();
    void FillPrivileges();
    void SelectPrivilege(Privilege privilege);
    Privilege SelectedPrivilege() const;
    QString Amount(std::uint32_t units) const;
    // The frame of a key command (model/KeyCommands.h): the page greyed with "Please wait...",
    // the token taken, the key image built from `edits` (a refused value is said and the page
    // comes back), then the command run on the command worker; afterwards the next poll cycle
    // reads the key again.
    void StartKeyCommand(const KeyEdits& edits, KeyCommand command);
    // With the key image built and the token taken: the command on the command worker, its
    // outcome said, the key read again by the next poll cycle.
    void RunKeyCommandOnReader(KeyCommand command);
    // What "Erase Key!" sends: on a ModBus reader the codes, credit and bonus as 0 and the
    // first currency.
    KeyEdits EraseEdits(bool modBus) const;
    // "Erase Key!" once the codes were found unlocked and `trial` checked what it sends: says
    // its refusal, or asks, then erases as a confirmed change.
    void EraseKey(bool modBus, const KeyEdits& edits, const KeyBuildResult& trial);
    void ShowRefusal(const KeyRefusal& refusal);
    void EndKeyOperation();
    // The configuration-key path of "Write on Key!" (KeyPageConfig.cpp).
    void RunConfigurationPath(const KeyEdits& edits);
    // Asks for key k of the run, reads, fills and writes it (the token held throughout).
    void WriteConfigurationKey(std::shared_ptr<CConfigKeyRun> run, int k);
    // Says how the run ended, gives the token back and lets the poll cycle read the key again.
    void EndConfigurationWrite(std::uint32_t messageId, const CConfigKeyRun& run);

    std::string currencyListPath_;
    bool currencyListSaid_ = false;
    bool initialised_ = false;
    bool privilegeListBuilt_ = false;
    bool keyShown_ = false;
    int shownPrivilegeIndex_ = -1;
    CTLNKeyTabDialog_ConfigurationKeyDialog* selection_ = nullptr;

    QLineEdit* serial_;
    QLineEdit* operator_;
    QLineEdit* location_;
    QLineEdit* machine_;
    QLineEdit* credit_;
    QLineEdit* bonus_;
    QComboBox* currency_;
    QComboBox* privilege_;
    QLabel* bonusDate_;
    QLabel* status_;
    CSxGroupBox* creditBox_;
    CSxGroupBox* bonusBox_;
    QPushButton* write_;
    QPushButton* erase_;
    QPushButton* readMdb_;
    QPushButton* writeSerial_;
    QPushButton* dumpKey_;
    QPushButton* initConfigKey_;
};

} // namespace tolvane
