// The "Transponder Key" page: a thin view over CKeyPageModel. The window's poll cycle reads the
// key in the reader's field into the model's image and calls ShowKey; a user who types the
// key's three codes may change it and write it back ("Write on Key!") or erase it; on a legacy
// reader in MDB mode the key is read on request ("Read Key (MDB)"). Every device operation
// runs on the window's command worker with the bus token held from its first request to its
// last, so the window keeps painting while the page is greyed. A command is for the key the
// page showed when the user asked for it: when it runs, another key in the field (or the same
// one locked again) gets nothing, and the user is told. A key shown with a configuration
// privilege is written through the configuration-key path (KeyPageConfig.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    // Fills the controls with a key's values (its codes only while it is unlocked).
    void ShowKeyValues(const KeyShown& s);
    void FillPrivileges();
    void SelectPrivilege(Privilege privilege);
    Privilege SelectedPrivilege() const;
    QString Amount(std::uint32_t units) const;
    // The serial of the key the page shows (0 while none is shown): the key a command the user
    // asks for now is for.
    std::uint32_t SerialShown() const;
    // What the page has to say goes over it, or over the host's frame once the window closes
    // (it closes the boxes over it as it goes, and waits for one over the frame).
    QWidget* SayOver();
    // Says why a command for key `serial` was not sent, or stopped (a text naming the key:
    // kIdsKeyNotInField, kIdsKeyLockedAgain, kIdsReaderNoAnswer, kIdsKeyLeftDuringWrite,
    // kIdsKeyWriteUnconfirmed; kIdsKeyOtherMayBeWritten names `other` too).
    void SayNotAskedKey(std::uint32_t textId, std::uint32_t serial,
                        std::optional<std::uint32_t> other = std::nullopt);
    // The frame of a key command (model/KeyCommands.h): the page greyed with "Please wait...",
    // the token taken as for a change the user asked for (`what` names it: a close carries it
    // out, or says it could not), then the whole command on the command worker.
    void StartKeyCommand(const KeyOrder& order, const QString& what);
    // With the token taken: the command on the command worker, its end said by EndKeyCommand.
    void RunKeyCommandOnReader(const KeyOrder& order);
    // With the token held: says how the command ended; the key is read again by the next poll
    // cycle, unless a typed value was refused (the page comes back over what it shows).
    void EndKeyCommand(const KeyOrder& order, const KeyCommandResult& result);
    // What "Erase Key!" sends: on a ModBus reader the codes, credit and bonus as 0 and the
    // first currency.
    KeyEdits EraseEdits(bool modBus) const;
    // "Erase Key!" once the codes were found unlocked and `trial` checked what it sends: says
    // its refusal, or asks, then erases as a confirmed change.
    void EraseKey(const KeyOrder& order, bool modBus, const KeyBuildResult& trial);
    void ShowRefusal(const KeyRefusal& refusal);
    void EndKeyOperation();
    // The configuration-key path of "Write on Key!" for the key `serial` (KeyPageConfig.cpp).
    void RunConfigurationPath(const KeyEdits& edits, std::uint32_t serial);
    // With the token held: asks for key k of the run and writes it, or ends the run.
    void AskForConfigurationKey(const std::shared_ptr<CConfigKeyRun>& run, int k);
    // Key k's turn on the command worker (read and write as one write), then what follows it.
    void WriteConfigurationKey(const std::shared_ptr<CConfigKeyRun>& run, int k,
                               std::optional<std::uint32_t> overwrite);
    void AfterConfigurationKey(const std::shared_ptr<CConfigKeyRun>& run, int k,
                               std::optional<std::uint32_t> overwrite,
                               const CConfigKeyRun::Turn& turn);
    // Says how the run ended (kIdsKeyNotInField names `serial`; kIdsKeyOtherMayBeWritten
    // `other` too), gives the token back and lets the poll cycle read the key again.
    void EndConfigurationWrite(std::uint32_t messageId, const CConfigKeyRun& run,
                               std::uint32_t serial = 0,
                               std::optional<std::uint32_t> other = std::nullopt);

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
