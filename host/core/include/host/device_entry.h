// One registered plug-in: its library, registration and bound exports.
#pragma once

#include <cstdint>
#include <string>

#include "common/connection_entry.h"
#include "common/plugin_interface.h"
#include "platform/dynload.h"

namespace pantegra {

// Why a plug-in was not bound.
struct PluginLoadError {
    // False when the library was never loaded (it, or a library it needs, was refused, or the
    // system's loader failed): `text` then says why, in the language in force except where it is
    // the system's own text. True when it was loaded but lacks an export: `text` is the system's
    // text that names the export.
    bool libraryLoaded = false;
    std::string text;
};

class CDeviceEntry {
public:
    CDeviceEntry() = default;
    CDeviceEntry(const CDeviceEntry&) = delete;
    CDeviceEntry& operator=(const CDeviceEntry&) = delete;

    void SetName(const std::string& name) { name_ = name; }
    std::string GetName() const { return name_; }
    void SetConnectionType(std::int32_t type) { connectionType_ = type; }
    std::int32_t GetConnectionType() const { return connectionType_; }
    const std::string& GetDllPath() const { return dllPath_; }
    const platform::DynLibrary& Module() const { return module_; }

    // Loads the library (its own folder is searched for its dependencies through its
    // RUNPATH $ORIGIN) and binds Device_Ping, Device_StartDialog, Device_GetDllVersion and
    // Device_UpdateFirmware, in that order. On failure `error` says why, the library is freed
    // again and the entry is left unbound. Once bound, the plug-in's optional start
    // (Pantegra_StartPlugin) is called.
    bool LoadPlugin(const std::string& path, PluginLoadError& error);

    bool HasPing() const { return ping_ != nullptr; }
    std::int32_t Ping(std::uint8_t portIndex) const { return ping_ ? ping_(portIndex) : 0; }
    // Device_StartDialog / Device_UpdateFirmware with the host's ReleaseConnection and the
    // connection as its argument; 0 when the export is not bound.
    std::int32_t StartDialog(void* hostFrame, std::uint8_t portIndex, CConnectionEntry* connection,
                             std::uint16_t instanceNumber) const;
    std::int32_t UpdateFirmware(void* hostFrame, std::uint8_t portIndex,
                                CConnectionEntry* connection, std::uint16_t instanceNumber) const;
    // Device_GetDllVersion; 0 when it is not bound.
    std::int32_t GetDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                               std::uint8_t* productRelease, std::uint8_t* buildNumber,
                               std::uint8_t* day, std::uint8_t* month, std::int32_t* year) const;

private:
    platform::DynLibrary module_;
    std::string dllPath_;
    std::string name_;
    std::int32_t connectionType_ = 0;
    DevicePingFn ping_ = nullptr;
    DeviceStartDialogFn startDialog_ = nullptr;
    DeviceGetDllVersionFn getDllVersion_ = nullptr;
    DeviceUpdateFirmwareFn updateFirmware_ = nullptr;
};

} // namespace pantegra
