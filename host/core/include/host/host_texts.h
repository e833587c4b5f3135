// The host's own texts, by string-table id.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

struct PantegraResourceTables;

namespace pantegra {

enum class HostString : std::uint16_t {
    ConnectionTypeError = 102,
    DllPathError = 103,
    DeviceNameError = 104,
    NotAllLinked = 105,
    NoDevicesRegistered = 106,
    RegistrationKeyError = 107,
    ConnectionTypeNotSupported = 108,
    ExportsMissing = 109,
    FirmwareUpdateCaption = 110,
    Autodetect = 111,
    DeviceOrConnectionMissing = 115,
    StartFailed = 117,
    ConnectionInUse = 118,
    NoValidConnection = 119,
    NoDeviceOnConnection = 120,
    NoDeviceAnywhere = 121,
    FirmwareUpdateFailed = 126,
    FirmwareUpdateWarning = 135,
    // A plug-in that cannot be loaded: "%1" its device name, "%2" why (one of the three below,
    // or the system's own text).
    PluginCannotBeLoaded = 142,
    // "%1": a file in place of a library, or of one it needs, that is no regular file; that ends
    // before what its headers declare; that is no library this program can load.
    LibraryNotAFile = 143,
    LibraryIncomplete = 144,
    LibraryNotLoadable = 145,
    ConnectNewDeviceCaption = 311,
    SelectDevice = 1000,
    SelectConnection = 1002,
};

// The text in the language in force: the satellite's when one is installed and has it, else
// the built-in one (host_resources.h).
std::string HostText(HostString id);
// The text with "%1", "%2", ... replaced by `args` in their order.
std::string HostText(HostString id, std::initializer_list<std::string> args);

// Installs the tables of the satellite in force (nullptr: the built-in texts again). They must
// stay valid while installed.
void SetHostSatelliteTexts(const PantegraResourceTables* tables);

} // namespace pantegra
