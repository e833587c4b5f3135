// The host's application object: the device and connection tables, the instance counter,
// the plug-in registry scan, the connection scan, and the Connect New Device and Firmware
// Update flows. No Qt: everything the user sees goes through IHostUi.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui_language.h"
#include "host/host_tables.h"
#include "host/host_ui.h"

namespace pantegra {

inline constexpr const char* kRegisteredKey = "SOFTWARE\\Velmora Group\\PanTegra\\Registered";

class CPantegraApp {
public:
    // Loads and binds the plug-in library at `path` into `entry`; false, with why in `error`,
    // when it cannot. Start-up uses CDeviceEntry::LoadPlugin; the fuzz target of the registry
    // reader binds nothing.
    using PluginLoader =
        std::function<bool(CDeviceEntry& entry, const std::string& path, PluginLoadError& error)>;

    explicit CPantegraApp(IHostUi& ui, PluginLoader loader = {});
    CPantegraApp(const CPantegraApp&) = delete;
    CPantegraApp& operator=(const CPantegraApp&) = delete;

    // Reads the plug-in registrations from HKLM, loads and binds every plug-in and fills
    // the device table. False (after its message) when there is nothing to load: the
    // program then ends.
    bool LoadRegisteredDevices();
    // Lists the serial ports and the "File" pseudo-connection. Always true.
    bool ScanConnections();

    // File > New and Tools > Firmware Update.
    void OnConnectNewDevice();
    void OnFirmwareUpdate();

    const DeviceTable& Devices() const { return devices_; }
    const ConnectionTable& Connections() const { return connections_; }
    std::uint16_t InstanceCounter() const { return instanceCounter_; }
    // The user-interface language, chosen at start-up.
    CUiLanguage& Language() { return language_; }

private:
    enum class Flow { Connect, Firmware };

    void RunFlow(Flow flow, const ConnectChoice& choice);
    void BothNamed(Flow flow, const std::string& device, const std::string& connection);
    void DeviceNamed(Flow flow, const std::string& device);
    void ConnectionNamed(Flow flow, const std::string& connection);
    void BothAutodetect(Flow flow);

    // Device_StartDialog or Device_UpdateFirmware on a marked connection; on success the
    // instance counter goes up.
    bool Launch(Flow flow, const CDeviceEntry& device, CConnectionEntry& connection);
    // Whether autodetection pings `device` on `connection`: Connect New Device matches the
    // connection types, Firmware Update tries every pair.
    static bool Matches(Flow flow, const CDeviceEntry& device, const CConnectionEntry& connection);
    bool Ping(Flow flow, const CDeviceEntry& device, const CConnectionEntry& connection);
    void BeginSearch(Flow flow);
    void EndSearch(Flow flow);
    void Fail(Flow flow);

    CDeviceEntry* FindDevice(const std::string& name) const;
    CConnectionEntry* FindConnection(const std::string& name) const;

    IHostUi& ui_;
    PluginLoader loader_;
    CUiLanguage language_{HostLanguageOptions()};
    // The entries live as long as the application: a plug-in may hold a connection entry
    // until the frame's last device window is gone.
    std::vector<std::unique_ptr<CDeviceEntry>> deviceStore_;
    std::vector<std::unique_ptr<CConnectionEntry>> connectionStore_;
    DeviceTable devices_;
    ConnectionTable connections_;
    std::uint16_t instanceCounter_ = 1;
};

} // namespace pantegra
