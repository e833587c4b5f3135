// A plug-in's firmware update from start to end, inside Device_UpdateFirmware: the port opened
// with the bootloader's line, the encrypted firmware file chosen by the user and decrypted, and
// the image sent behind the modal progress dialog. Every outcome is shown to the user.
// User-interface thread only.
#pragma once

#include <cstdint>

#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/FwUpdateProfile.h"

class QWidget;

namespace uikit {
class CResourceModule;
}

namespace pluginsupport {

// What differs between plug-ins: their texts and ids, their key, their engine profile.
struct FirmwareUpdateSetup {
    const uikit::CResourceModule& texts;
    std::uint32_t selectFirmwareId; // the title of the file dialog
    std::uint32_t cannotOpenPortId;
    ContainerMessages containerMessages;
    const char* registrationKey; // whose key material decrypts the file
    FwUpdateProfile profile;
};

// Reserves and opens port `portIndex` with `line` and runs the update of a bootloader of `kind`
// (CFWUpdate::kFramed or kLegacy) on it; the port is closed again on return. False, after
// saying so, when the port could not be reserved or opened; true otherwise, whatever the
// update's outcome. Messages are owned by `owner` (may be null).
bool UpdateFirmwareOnPort(QWidget* owner, std::uint8_t portIndex, const FwPortSetup& line,
                          std::uint8_t kind, const FirmwareUpdateSetup& setup);

} // namespace pluginsupport
