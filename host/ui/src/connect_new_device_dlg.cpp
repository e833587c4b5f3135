/*
 * Runs a modal dialog in which the user picks a device and then a connection, each from an
 * editable list headed by the localised "Autodetect". SetCollections must come before Run: it
 * copies both tables, keyed by each entry's own name. Run calls OnInitDialog, which fills the
 * device list and resets both texts, before showing the dialog. Each device the user chooses
 * rebuilds the connection list through OnSelEndOkDevice, and DoDataExchange moves both combo texts
 * to and from deviceText_ and connectionText_.
 */
#include "host/connect_new_device_dlg.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/host_texts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace pantegra {
namespace {

// Control ids of the dialog's template.
constexpr int kIdDeviceGroup = 1000;
constexpr int kIdDeviceList = 1001;
constexpr int kIdConnectionGroup = 1002;
constexpr int kIdConnectionList = 1003;

QString Text(HostString id) {
    return QString::fromStdString(HostText(id));
}

// The list is editable, but NoInsert keeps typed text from becoming an item; the stretch holds the
// list at the top of its group.
QComboBox* MakeList(QGroupBox* group, int id) {
    auto* list = new QComboBox(group);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    uikit::SetControlId(list, id);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(list);
    layout->addStretch();
    return list;
}

// A list starts with "Autodetect", whatever the word is in the language in force, and keeps
// the rest sorted without regard to case, as the user reads them. Sorting the word with the
// names would put it after the ports in a language where it begins with a later letter.
void FillAutodetectFirst(QComboBox* list, const QString& autodetect, QStringList names) {
    // The stable sort keeps names that differ only in case in their given order; e.g. {"com2",
    // "COM1"} becomes "COM1", "com2".
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    list->clear();
    list->addItem(autodetect);
    list->addItems(names);
}

} // namespace

CConnectNewDeviceDlg::CConnectNewDeviceDlg(ConnectDialogMode mode, QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard), mode_(mode),
      deviceGroup_(new QGroupBox(Text(HostString::SelectDevice), this)),
      deviceList_(MakeList(deviceGroup_, kIdDeviceList)),
      connectionGroup_(new QGroupBox(Text(HostString::SelectConnection), this)),
      connectionList_(MakeList(connectionGroup_, kIdConnectionList)) {
    setWindowTitle(Text(HostString::ConnectNewDeviceCaption));
    uikit::SetControlId(deviceGroup_, kIdDeviceGroup);
    uikit::SetControlId(connectionGroup_, kIdConnectionGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Ok is the default button, so Enter accepts the dialog.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    uikit::SetControlId(buttons->button(QDialogButtonBox::Ok), uikit::IDOK);
    uikit::SetControlId(buttons->button(QDialogButtonBox::Cancel), uikit::IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &CConnectNewDeviceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CConnectNewDeviceDlg::reject);

    // The two groups share the dialog's height, so no empty band opens above the buttons.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(deviceGroup_, 1);
    layout->addWidget(connectionGroup_, 1);
    layout->addWidget(buttons);
    SetTemplateSize(175, 180);

    // activated is sent only for a choice the user makes, so the setCurrentIndex calls made while
    // filling the lists do not rebuild the connections again.
    connect(deviceList_, &QComboBox::activated, this, [this](int) { OnSelEndOkDevice(); });
}

void CConnectNewDeviceDlg::SetCollections(const DeviceTable& devices,
                                          const ConnectionTable& connections) {
    // The tables are rebuilt, keyed by GetName() rather than by the incoming key, so that the text
    // shown in the list finds its entry; a later entry with the same name replaces an earlier one.
    devices_.clear();
    connections_.clear();
    for (const auto& [name, device] : devices) {
        devices_[device->GetName()] = device;
    }
    for (const auto& [name, connection] : connections) {
        connections_[connection->GetName()] = connection;
    }
}

void CConnectNewDeviceDlg::DoDataExchange(uikit::CDataExchange& dx) {
    uikit::DDX_CBString(dx, deviceList_, deviceText_);
    uikit::DDX_CBString(dx, connectionList_, connectionText_);
}

void CConnectNewDeviceDlg::OnInitDialog() {
    const QString autodetect = Text(HostString::Autodetect);
    if (mode_ == ConnectDialogMode::FirmwareUpdate) {
        setWindowTitle(Text(HostString::FirmwareUpdateCaption));
    }
    QStringList names;
    for (const auto& [name, device] : devices_) {
        names << QString::fromStdString(name);
    }
    FillAutodetectFirst(deviceList_, autodetect, names);

    deviceGroup_->setEnabled(true);
    deviceList_->setEnabled(true);
    // The connection group stays disabled until OnSelEndOkDevice, called at the end, fills and
    // enables it.
    connectionGroup_->setEnabled(false);
    connectionList_->setEnabled(false);

    deviceText_ = autodetect;
    connectionText_ = autodetect;
    // Pushes both Autodetect texts into the lists; OnSelEndOkDevice then reads them back with
    // UpdateData(true).
    UpdateData(false);
    OnSelEndOkDevice();
}

int CConnectNewDeviceDlg::Run() {
    OnInitDialog();
    return DoModal();
}

void CConnectNewDeviceDlg::OnSelEndOkDevice() {
    UpdateData(true);
    const int selected = deviceList_->currentIndex();
    // The item at the current index is used, not typed text; with no selection (-1) the name is
    // empty, matches no device, and only Autodetect is offered.
    const QString device = selected >= 0 ? deviceList_->itemText(selected) : QString();
    const QString autodetect = Text(HostString::Autodetect);

    QStringList names;
    const CDeviceEntry* entry = nullptr;
    // A name not in devices_ leaves entry null and skips the loop below, so the list holds only
    // Autodetect.
    if (device != autodetect) {
        const auto it = devices_.find(device.toStdString());
        entry = it == devices_.end() ? nullptr : it->second;
    }
    if (device == autodetect || entry != nullptr) {
        for (const auto& [name, connection] : connections_) {
            const bool suits =
                entry == nullptr || connection->GetType() == entry->GetConnectionType();
            if (suits && connection->IsFree()) {
                names << QString::fromStdString(name);
            }
        }
    }
    FillAutodetectFirst(connectionList_, autodetect, names);

    // Each change of device resets the connection to Autodetect.
    connectionText_ = autodetect;
    connectionList_->setCurrentIndex(0); // "Autodetect"
    connectionGroup_->setEnabled(true);
    connectionList_->setEnabled(true);
    update();
}

} // namespace pantegra
