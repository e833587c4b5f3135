// The sixth tab: the acceptance channels 1..62 in one grid, with reset, copy, the overlap
// check, the channel database versions and the channel and normalisation files, over the
// Qt-free CChannelsModel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "files/NrxFile.h"
#include "model/ChannelsModel.h"
#include "ui/QV7Page.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace pantegra {
class CWaitDialog;
}
namespace pluginsupport {
class CCommandWorker;
}
namespace uikit {
class CGridCtrl;
}

namespace qv4hd {

class CQV7_ChannelsDialog : public CQV7Page {
    Q_OBJECT
public:
    explicit CQV7_ChannelsDialog(QWidget* parent = nullptr);
    ~CQV7_ChannelsDialog() override;

    bool CollectEdits(CQV7PageModel& model) override;
    void EnableControls(bool enable) override;

    // Reads channel `channel` (1..64) into the window's model and shows it. Called on a page's
    // worker (the Tuning page's) with the window's device lock held; the channel reaches the
    // grid on the page's own thread.
    void ShowChannel(std::uint8_t channel, const std::optional<ChannelRecord>& record) override;

    // The buttons' handlers.
    void OnResetChannel();
    void OnResetAll();
    void OnCopyChannel();
    void OnCheckOverload();
    void OnSaveChannels();
    void OnLoadChannels();
    void OnUploadNrx();

    uikit::CGridCtrl* ChannelGrid() const { return channelGrid_; }
    uikit::CGridCtrl* HeaderGrid() const { return headerGrid_; }
    QWidget* Control(int id) const;
    // The records the page shows (channels 1..62 as last taken from or put into the grid).
    const ChannelSet& Edited() const { return shown_.edited; }
    // A file command or the normalisation upload is running.
    bool CommandBusy() const;

protected:
    void ShowValues(const CQV7PageModel& values) override;
    void ContextChanged() override;
    void DoDataExchange(uikit::CDataExchange& dx) override;
    // The grids follow the page's font.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void GridToChannels();
    void FillChannelGrid(bool enable);
    void EnableButtons(bool enable);
    void EnableCopyControls(bool enable);
    void ShowDatabaseVersion(bool enable);
    bool Restricted() const;
    bool Ask(std::uint32_t question);
    void Tell(std::uint32_t message);
    // With the device lock this page's: runs `exchange` on the window's command worker;
    // `then` gets its result on this thread; with `write`, also once the window is closing (it
    // then asks nothing and starts no further step, and says how the command ended).
    template <class T>
    void RunOnWorker(std::function<T()> exchange, std::function<void(T)> then, bool write);
    // The device's channel type read with the device lock held (nothing when the read failed),
    // handed to `then` on this thread once the lock is given back. `change` names a command
    // that a close carries out (a file the user chose to write), else a close drops it.
    void ReadChannelTypeThen(std::function<void(std::optional<std::uint8_t>)> then,
                             QString change = {});
    // Ends the normalisation upload: its message, the device lock given back, the wait window
    // closed.
    // `refreshed`: the window reads the device again and enables its buttons itself.
    void FinishUpload(std::uint32_t message);
    // The upload's steps, with the device lock this page's.
    void UploadNrx(std::uint8_t session, std::uint8_t modelClass, const NrxImage& image);
    // The command ends: the lock given back, the wait window gone.
    void AbandonCommand();

    CChannelsModel shown_; // edited records and versions as the page shows them
    bool enabled_ = false;
    std::uint8_t resetChannel_ = 1;
    std::uint8_t copySource_ = 1;
    std::uint8_t copyTarget_ = 1;

    uikit::CGridCtrl* headerGrid_ = nullptr;
    uikit::CGridCtrl* channelGrid_ = nullptr;
    QPushButton* resetChannelButton_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    QPushButton* checkOverload_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* uploadNrx_ = nullptr;
    QPushButton* saveChannels_ = nullptr;
    QPushButton* loadChannels_ = nullptr;
    QSpinBox* resetSpin_ = nullptr;
    QSpinBox* sourceSpin_ = nullptr;
    QSpinBox* targetSpin_ = nullptr;
    QGroupBox* copyGroup_ = nullptr;
    QGroupBox* versionGroup_ = nullptr;
    QLabel* versionExtText_ = nullptr;
    QLabel* versionText_ = nullptr;

    std::unique_ptr<pantegra::CWaitDialog> wait_;
    bool busy_ = false;   // a file command or the upload holds the device lock
    bool filled_ = false; // the grid has shown channels
};

} // namespace qv4hd
