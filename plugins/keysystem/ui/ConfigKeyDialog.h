// "Select information to save on Configuration Key(s)": the modal dialog in which the user
// chooses which of the connected reader's settings go onto configuration keys. Check boxes for
// the settings, five grids of check cells (coin and note channels, black-list positions, cash
// and key prices), and a status bar with the bytes, blocks and keys the choice needs. The
// counts come from a dry run of the builder itself, so they are what the writer will need; a
// choice that needs more keys than one run writes is refused at OK.
#pragma once

#include <map>

#include "model/ConfigKeyBuilder.h"
#include "uikit/dialog.h"

class QCheckBox;
class QLabel;
class QStatusBar;

namespace uikit {
class CGridCtrl;
}

namespace tolvane {

class CTLNKeyTabDialog_ConfigurationKeyDialog : public uikit::CDialog {
    Q_OBJECT
public:
    CTLNKeyTabDialog_ConfigurationKeyDialog(QWidget* parent, const ConfigKeyReader& reader,
                                            const ConfigKeySources& sources);
    ~CTLNKeyTabDialog_ConfigurationKeyDialog() override;

    const ConfigKeySelection& Selection() const { return selection_; }
    // The builder's counts for the current selection.
    int RequiredKeys() const { return keys_; }
    int RequiredBytes() const { return bytes_; }
    int RequiredBlocks() const { return blocks_; }

    QCheckBox* CheckBox(int id) const;
    QWidget* Group(int id) const;
    uikit::CGridCtrl* Grid(int id) const;
    QLabel* Pane(int index) const;

    // A check box was clicked: coupling, count, show.
    void OnCheckBoxClicked(int id);
    // A grid's check cell was toggled by the user.
    void OnGridToggled();

protected:
    void OnOK() override;

private:
    void BuildGrid(int id, int rows);
    void EnableOptions();
    void Recount();
    void ShowRequirements();
    void ShowSelection();
    std::set<int> CheckedRows(int gridId) const;

    ConfigKeyReader reader_;
    ConfigKeySources sources_;
    ConfigKeySelection selection_;
    int keys_ = 0;
    int bytes_ = 0;
    int blocks_ = 0;
    std::map<int, QCheckBox*> boxes_;
    std::map<int, QWidget*> groups_;
    std::map<int, uikit::CGridCtrl*> grids_;
    QStatusBar* statusBar_ = nullptr;
    std::vector<QLabel*> panes_;
};

// Shown by the key page; the page's type name for the dialog.
using CConfigKeyDialog = CTLNKeyTabDialog_ConfigurationKeyDialog;

} // namespace tolvane
