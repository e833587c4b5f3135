// Two plug-ins' worth of firmware-engine choices for the engine's tests: message ids and
// bootloader line settings as a key-system reader and a coin validator use them.
#pragma once

#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/FwUpdateProfile.h"

namespace fwtest {

inline constexpr pluginsupport::FwUpdateProfile kKeySystemFwProfile{
    {61272, 61273, 61422, 61267, 61268, 61269, 61270, 61264, 61275}, 61274, 126, 1236};
inline constexpr pluginsupport::FwUpdateProfile kValidatorFwProfile{
    {259, 260, 261, 267, 266, 262, 265, 263, 264}, 275, 7026, 7317};
inline constexpr pluginsupport::FwPortSetup kKeySystemFramedPort{4, 1, 0, 500};     // 115200
inline constexpr pluginsupport::FwPortSetup kKeySystemLegacyPort{0, 100, 10, 2500}; // 9600
inline constexpr pluginsupport::FwPortSetup kValidatorFramedPort{2, 1, 0, 500};     // 38400
inline constexpr pluginsupport::ContainerMessages kKeySystemContainerMessages{61260, 61261, 61262,
                                                                              61263, 61259};
inline constexpr pluginsupport::ContainerMessages kValidatorContainerMessages{270, 271, 272, 273,
                                                                              274};

} // namespace fwtest
