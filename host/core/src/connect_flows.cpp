// File > New (Connect New Device) and Tools > Firmware Update: pick a device and a
// connection, either of which may be "Autodetect", find a plug-in that answers, and start
// its device window or its firmware update.
//
// Every connection a flow marks is either cleared again by the flow (no answer, failed
// start or update) or handed to the plug-in with a successful start.
#include "host/host_texts.h"
#include "host/pantegra_app.h"

namespace pantegra {

void CPantegraApp::OnConnectNewDevice() {
    const auto choice =
        ui_.RunConnectDialog(ConnectDialogMode::ConnectNewDevice, devices_, connections_);
    if (choice) {
        RunFlow(Flow::Connect, *choice);
    }
}

void CPantegraApp::OnFirmwareUpdate() {
    // The warning comes before the dialog. Answering No ends the command without showing the
    // dialog.
    if (!ui_.AskYesNo(HostText(HostString::FirmwareUpdateWarning))) {
        return;
    }
    const auto choice =
        ui_.RunConnectDialog(ConnectDialogMode::FirmwareUpdate, devices_, connections_);
    if (choice) {
        RunFlow(Flow::Firmware, *choice);
    }
}

void CPantegraApp::RunFlow(Flow flow, const ConnectChoice& choice) {
    // A choice counts as Autodetect only when it equals the Autodetect text in the language in
    // force.
    const std::string autodetect = HostText(HostString::Autodetect);
    const bool anyDevice = choice.device == autodetect;
    const bool anyConnection = choice.connection == autodetect;
    // Each of the four cases (both named, device only, connection only, neither) has its own
    // search.
    if (!anyDevice && !anyConnection) {
        BothNamed(flow, choice.device, choice.connection);
    } else if (!anyDevice) {
        DeviceNamed(flow, choice.device);
    } else if (!anyConnection) {
        ConnectionNamed(flow, choice.connection);
    } else {
        BothAutodetect(flow);
    }
}

// No ping, and the device's connection type is not compared with the connection's.
void CPantegraApp::BothNamed(Flow flow, const std::string& deviceName,
                             const std::string& connectionName) {
    CConnectionEntry* connection = FindConnection(connectionName);
    CDeviceEntry* device = FindDevice(deviceName);
    if (connection == nullptr || device == nullptr) {
        ui_.ShowMessage(HostText(HostString::DeviceOrConnectionMissing));
        return;
    }
    // TryAcquire marks the connection. If it is already marked, the in-use message is shown and
    // nothing is started.
    if (!connection->TryAcquire()) {
        ui_.ShowMessage(HostText(HostString::ConnectionInUse));
        return;
    }
    // On a failed start, the failure message comes before the mark is cleared. On success, the
    // mark stays with the plug-in.
    if (!Launch(flow, *device, *connection)) {
        Fail(flow);
        connection->Release();
    }
}

void CPantegraApp::DeviceNamed(Flow flow, const std::string& deviceName) {
    BeginSearch(flow);
    CDeviceEntry* device = FindDevice(deviceName);
    if (device == nullptr) {
        EndSearch(flow);
        ui_.ShowMessage(HostText(HostString::DeviceOrConnectionMissing));
        return;
    }
    for (const auto& [name, connection] : connections_) {
        // Connections are tried in name order. Those of another type (Connect only) or already
        // marked are skipped without a ping.
        if (!Matches(flow, *device, *connection) || !connection->TryAcquire()) {
            continue;
        }
        if (!Ping(flow, *device, *connection)) {
            connection->Release();
            continue;
        }
        // The search ends at the first connection whose ping answers, even if the launch that
        // follows fails.
        EndSearch(flow);
        if (Launch(flow, *device, *connection)) {
            return;
        }
        Fail(flow);
        connection->Release();
        // A firmware update that failed on one connection goes on with the next one (no
        // wait window is shown during Firmware Update).
        if (flow == Flow::Connect) {
            return;
        }
    }
    // Also reached when every answering connection failed a firmware update, so that case shows
    // each failure and then this message.
    EndSearch(flow);
    ui_.ShowMessage(HostText(HostString::NoValidConnection));
}

void CPantegraApp::ConnectionNamed(Flow flow, const std::string& connectionName) {
    BeginSearch(flow);
    CConnectionEntry* connection = FindConnection(connectionName);
    if (connection == nullptr) {
        EndSearch(flow);
        ui_.ShowMessage(HostText(HostString::DeviceOrConnectionMissing));
        return;
    }
    // This one connection stays marked while all devices are pinged on it. It is released if none
    // answers or the launch fails.
    if (!connection->TryAcquire()) {
        EndSearch(flow);
        ui_.ShowMessage(HostText(HostString::ConnectionInUse));
        return;
    }
    const CDeviceEntry* found = nullptr;
    for (const auto& [name, device] : devices_) {
        // Devices are tried in name order, and the first that matches and answers is used.
        if (Matches(flow, *device, *connection) && Ping(flow, *device, *connection)) {
            found = device;
            break;
        }
    }
    EndSearch(flow);
    if (found == nullptr) {
        ui_.ShowMessage(HostText(HostString::NoDeviceOnConnection));
        connection->Release();
        return;
    }
    if (!Launch(flow, *found, *connection)) {
        connection->Release();
        Fail(flow);
    }
}

void CPantegraApp::BothAutodetect(Flow flow) {
    BeginSearch(flow);
    const CDeviceEntry* foundDevice = nullptr;
    CConnectionEntry* foundConnection = nullptr;
    for (const auto& [connectionName, connection] : connections_) {
        // Each connection is marked before its devices are pinged and released when none answers.
        // The connection that answered stays marked for Launch.
        if (!connection->TryAcquire()) {
            continue;
        }
        for (const auto& [deviceName, device] : devices_) {
            if (Matches(flow, *device, *connection) && Ping(flow, *device, *connection)) {
                foundDevice = device;
                break;
            }
        }
        if (foundDevice != nullptr) {
            foundConnection = connection;
            break;
        }
        connection->Release();
    }
    EndSearch(flow);
    if (foundDevice == nullptr) {
        ui_.ShowMessage(HostText(HostString::NoDeviceAnywhere));
        return;
    }
    if (!Launch(flow, *foundDevice, *foundConnection)) {
        foundConnection->Release();
        Fail(flow);
    }
}

bool CPantegraApp::Launch(Flow flow, const CDeviceEntry& device, CConnectionEntry& connection) {
    // The port index comes from the connection's type and name, the same way it is computed for
    // the ping.
    const std::uint8_t port = GetPortIndex(connection.GetType(), connection.GetName());
    const std::int32_t result =
        flow == Flow::Connect
            ? device.StartDialog(ui_.HostFrame(), port, &connection, instanceCounter_)
            : device.UpdateFirmware(ui_.HostFrame(), port, &connection, instanceCounter_);
    // A zero result, which is also what an unbound export gives, counts as failure and leaves the
    // counter unchanged.
    if (result == 0) {
        return false;
    }
    // Each success uses the current number and moves it on: the first start gets 1, the next 2.
    // Being 16-bit, the counter wraps to 0 after 65535.
    ++instanceCounter_;
    return true;
}

bool CPantegraApp::Matches(Flow flow, const CDeviceEntry& device,
                           const CConnectionEntry& connection) {
    // In Connect, a device of type 2 is pinged only on connections of type 2. Firmware Update
    // pings it on every connection.
    return flow == Flow::Firmware || device.GetConnectionType() == connection.GetType();
}

bool CPantegraApp::Ping(Flow flow, const CDeviceEntry& device, const CConnectionEntry& connection) {
    // A plug-in without Device_Ping never counts as answering, so autodetection never picks it.
    if (!device.HasPing()) {
        return false;
    }
    if (flow == Flow::Connect) {
        // The wait window is repainted before each ping because the search blocks the
        // user-interface thread.
        ui_.KeepWaitWindowPainted();
    }
    return device.Ping(GetPortIndex(connection.GetType(), connection.GetName())) != 0;
}

void CPantegraApp::BeginSearch(Flow flow) {
    if (flow == Flow::Connect) {
        ui_.ShowWaitWindow();
    }
}

void CPantegraApp::EndSearch(Flow flow) {
    if (flow == Flow::Connect) {
        ui_.CloseWaitWindow();
    }
}

void CPantegraApp::Fail(Flow flow) {
    ui_.ShowMessage(HostText(flow == Flow::Connect ? HostString::StartFailed
                                                   : HostString::FirmwareUpdateFailed));
}

CDeviceEntry* CPantegraApp::FindDevice(const std::string& name) const {
    // Lookup is by exact name. A miss gives nullptr, which the callers report as a missing device
    // or connection.
    const auto it = devices_.find(name);
    return it == devices_.end() ? nullptr : it->second;
}

CConnectionEntry* CPantegraApp::FindConnection(const std::string& name) const {
    const auto it = connections_.find(name);
    return it == connections_.end() ? nullptr : it->second;
}

} // namespace pantegra
