// The "Black List" tab of the reader page: a thin view over CBlackListModel. A grid of 20 rows
// shows the reader's list column after column; seven buttons read it, add and delete a serial,
// empty it, save and load it as a text file, and write a loaded list to the reader. Every
// device operation runs on the window's command worker with the bus token held (work, then the
// whole list read back); this page only starts it, greys itself meanwhile with "Please
// wait...", and shows the outcome: a read of the list that failed part-way shows no list and
// says the read failed.
#pragma once

#include <functional>

#include "model/BlackListModel.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/TLNPage.h"

class QLabel;
class QPushButton;

namespace uikit {
class CGridCtrl;
}

namespace tolvane {

class CTolvaneNewDialog;

class CTLNReaderTabDialog_BlackListDialog : public CTLNPage {
    Q_OBJECT
public:
    explicit CTLNReaderTabDialog_BlackListDialog(CBlackListModel& model);
    ~CTLNReaderTabDialog_BlackListDialog() override;

    CBlackListModel& ListModel() const { return static_cast<CBlackListModel&>(*Model()); }

    // Builds the grid empty for the model's columns; Read, Load and Save enabled.
    void InitPage() override;
    // FillGrid.
    bool ShowPage() override;
    void DisableControls() override;
    // The poll cycle reads a key: the buttons grey (false) and follow the model again (true).
    void EnableDeviceButtons(bool enable) override;
    // Shows the model's list, enables the grid and the buttons the model allows.
    bool FillGrid();

    void OnAddSerial();
    void OnDeleteSerial();
    void OnReadList();
    void OnEmptyList();
    void OnLoadList();
    void OnSaveList();
    void OnWriteWholeList();

    uikit::CGridCtrl* Grid() const { return grid_; }
    QPushButton* Button(int id) const;
    QLabel* StatusLabel() const { return status_; }

private:
    void BuildGrid();
    void ApplyButtons();
    void ShowMessage(std::uint32_t id);
    void Warn(const QString& text);
    // The name of button `id` as the user reads it.
    QString Named(int id) const;
    // After a device operation: what the model found (the list changed on the reader, serials
    // the reader did not take, a failed read), said once; a write `what` that went through
    // is said when the window is closing (the grid goes with it).
    void SayOutcome(const QString& what);
    // WhenBusTaken with the wait cursor shown until `then` runs; with `what`, the press asks
    // for the change it names (WhenBusTakenForChange).
    static void WhenBusTakenWaiting(CTolvaneNewDialog* window, const QString& what,
                                    std::function<void()> then);
    // The device frame, with the token taken: "Please wait...", the page greyed, `work` on the
    // command worker, then the list shown and the status cleared on this thread. `what` names
    // the change `work` makes, as the user asked for it; empty for work that only reads.
    void RunDeviceWork(CTolvaneNewDialog* window,
                       std::function<void(CBlackListModel&, CProtocolManager&)> work,
                       const QString& what = QString());

    uikit::CGridCtrl* grid_;
    QLabel* status_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* read_;
    QPushButton* empty_;
    QPushButton* load_;
    QPushButton* save_;
    QPushButton* write_;
};

} // namespace tolvane
