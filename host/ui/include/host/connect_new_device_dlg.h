// The Connect New Device dialog (also Device Firmware Update): the user picks a registered
// device and a free connection, either of which may stay "Autodetect", or types a name.
#pragma once

#include <QString>

#include "host/host_tables.h"
#include "host/host_ui.h"
#include "uikit/dialog.h"

class QComboBox;
class QGroupBox;

namespace pantegra {

class CConnectNewDeviceDlg : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CConnectNewDeviceDlg(ConnectDialogMode mode, QWidget* parent = nullptr);

    // Copies of the application's tables; they hold the live entries, so the in-use marks
    // read here are the current ones.
    void SetCollections(const DeviceTable& devices, const ConnectionTable& connections);

    // Fills the lists (OnInitDialog); Run does this before showing the dialog modally and
    // returns IDOK or IDCANCEL.
    void OnInitDialog();
    int Run();

    // The texts taken from the controls when the dialog was closed with OK.
    const QString& DeviceText() const { return deviceText_; }
    const QString& ConnectionText() const { return connectionText_; }

    QComboBox* DeviceList() const { return deviceList_; }
    QComboBox* ConnectionList() const { return connectionList_; }
    QGroupBox* DeviceGroup() const { return deviceGroup_; }
    QGroupBox* ConnectionGroup() const { return connectionGroup_; }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    // A selection in the device list ended: offer the connections that suit it.
    void OnSelEndOkDevice();

    ConnectDialogMode mode_;
    DeviceTable devices_;
    ConnectionTable connections_;
    QString deviceText_;
    QString connectionText_;
    QGroupBox* deviceGroup_;
    QComboBox* deviceList_;
    QGroupBox* connectionGroup_;
    QComboBox* connectionList_;
};

} // namespace pantegra
