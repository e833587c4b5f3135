// The contract between the host and every device plug-in: plain C functions exported by
// name from the plug-in library. Host and plug-ins are built against this one definition.
//
// Narrow arguments (the 8-bit port index and event, the 16-bit instance number) are
// declared at their exact widths, so a plug-in only ever sees the low bits of its slot.
// Nothing allocated crosses the interface: the host owns its connection records, the
// plug-in owns its device window.
#pragma once

#include <cstdint>
#include <type_traits>

#if defined(__GNUC__)
#define PANTEGRA_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define PANTEGRA_PLUGIN_EXPORT
#endif

extern "C" {

// Given back by the plug-in, with the releaseArg it received, when it hands the connection
// back: its device window was destroyed, its start failed after it took the port, or its
// firmware update ended. Calling it again for the same connection is harmless.
typedef void (*ReleaseCallback)(void* releaseArg);

// hostFrame is the host's main frame (a QMainWindow whose central widget is the QMdiArea
// that device windows become children of; uikit::CMdiChild::ShowInMdiArea places a device
// window there by its instanceNumber). releaseArg is opaque to the plug-in.
typedef std::int32_t (*DevicePingFn)(std::uint8_t portIndex);
typedef std::int32_t (*DeviceStartDialogFn)(void* hostFrame, std::uint8_t portIndex,
                                            ReleaseCallback release, void* releaseArg,
                                            std::uint16_t instanceNumber);
typedef std::int32_t (*DeviceGetDllVersionFn)(std::uint8_t* productMajor,
                                              std::uint8_t* productMinor,
                                              std::uint8_t* productRelease,
                                              std::uint8_t* buildNumber, std::uint8_t* day,
                                              std::uint8_t* month, std::int32_t* year);
typedef std::int32_t (*DeviceUpdateFirmwareFn)(void* hostFrame, std::uint8_t portIndex,
                                               ReleaseCallback release, void* releaseArg,
                                               std::uint16_t instanceNumber);
typedef void (*DeviceChangeFn)(std::uint8_t event);
typedef void (*PluginStartFn)();

// The exports a plug-in defines. Declaring them here makes a plug-in whose definition
// differs in any argument fail to compile.

// Nonzero when a device of this plug-in answers on the connection.
PANTEGRA_PLUGIN_EXPORT std::int32_t Device_Ping(std::uint8_t portIndex);
// Nonzero when the plug-in has opened its device window.
PANTEGRA_PLUGIN_EXPORT std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                                       ReleaseCallback release, void* releaseArg,
                                                       std::uint16_t instanceNumber);
// Fills the version septet; nonzero when the outputs are filled.
PANTEGRA_PLUGIN_EXPORT std::int32_t
Device_GetDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                     std::uint8_t* productRelease, std::uint8_t* buildNumber, std::uint8_t* day,
                     std::uint8_t* month, std::int32_t* year);
// Nonzero when the plug-in has carried out its firmware update procedure (and has called
// the release callback already).
PANTEGRA_PLUGIN_EXPORT std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t portIndex,
                                                          ReleaseCallback release, void* releaseArg,
                                                          std::uint16_t instanceNumber);
// Optional: a device arrived (kDeviceArrived) or its removal completed (kDeviceRemoved).
PANTEGRA_PLUGIN_EXPORT void Device_Change(std::uint8_t event);
// Optional: called by the host once, as soon as it has bound the plug-in at the program's start.
// The plug-in starts there (chooses its language, reads its registration), with the program and
// before the user can change anything in it: a language chosen in the host's menu afterwards
// waits for the next start in the plug-in as in the host. A plug-in without it starts at the
// first export the host calls.
PANTEGRA_PLUGIN_EXPORT void Pantegra_StartPlugin();

} // extern "C"

// The pointer types the host binds with are exactly the exports' types.
static_assert(std::is_same_v<decltype(&Device_Ping), DevicePingFn>);
static_assert(std::is_same_v<decltype(&Device_StartDialog), DeviceStartDialogFn>);
static_assert(std::is_same_v<decltype(&Device_GetDllVersion), DeviceGetDllVersionFn>);
static_assert(std::is_same_v<decltype(&Device_UpdateFirmware), DeviceUpdateFirmwareFn>);
static_assert(std::is_same_v<decltype(&Device_Change), DeviceChangeFn>);
static_assert(std::is_same_v<decltype(&Pantegra_StartPlugin), PluginStartFn>);

namespace pantegra {

inline constexpr const char* kDevicePingName = "Device_Ping";
inline constexpr const char* kDeviceStartDialogName = "Device_StartDialog";
inline constexpr const char* kDeviceGetDllVersionName = "Device_GetDllVersion";
inline constexpr const char* kDeviceUpdateFirmwareName = "Device_UpdateFirmware";
inline constexpr const char* kDeviceChangeName = "Device_Change";
inline constexpr const char* kPluginStartName = "Pantegra_StartPlugin";

// Events of Device_Change.
inline constexpr std::uint8_t kDeviceArrived = 0;
inline constexpr std::uint8_t kDeviceRemoved = 1;

} // namespace pantegra
