#include "host/host_texts.h"

namespace pantegra {

std::string HostText(HostString id) {
    switch (id) {
    case HostString::ConnectionTypeError:
        return "Connection type error for device";
    case HostString::DllPathError:
        return "Dll path error for device";
    case HostString::DeviceNameError:
        return "Device name error for subkey";
    case HostString::NotAllLinked:
        return "Not all registered devices have been linked correctly";
    case HostString::NoDevicesRegistered:
        return "No managed devices registered";
    case HostString::RegistrationKeyError:
        return "Error quering info for HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora "
               "Group\\PanTegra\\Registered";
    case HostString::ConnectionTypeNotSupported:
        return "Connection type not supported for device";
    case HostString::ExportsMissing:
        return "Error some expected functions are not exported from registered dll for device";
    case HostString::FirmwareUpdateCaption:
        return "Device Firmware Update";
    case HostString::Autodetect:
        return "Autodetect";
    case HostString::DeviceOrConnectionMissing:
        return "Error retrieving device or connection for registered collection";
    case HostString::StartFailed:
        return "Device connection initialization failed";
    case HostString::ConnectionInUse:
        return "Connection already in use";
    case HostString::NoValidConnection:
        return "No valid connection found for specificed device";
    case HostString::NoDeviceOnConnection:
        return "No device found on the specified connection";
    case HostString::NoDeviceAnywhere:
        return "No device found on any connection";
    case HostString::FirmwareUpdateFailed:
        return "Firmware Update Failed";
    case HostString::FirmwareUpdateWarning:
        return "Warning: your device could be damaged permanently.\n"
               "Disconnect any device BEFORE proceeding with the update.";
    case HostString::ConnectNewDeviceCaption:
        return "Connect New Device";
    case HostString::SelectDevice:
        return "Select Device";
    case HostString::SelectConnection:
        return "Select Connection";
    }
    return {};
}

} // namespace pantegra
