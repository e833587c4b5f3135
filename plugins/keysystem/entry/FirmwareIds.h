// The key-system plug-in's choices for the shared firmware engine: its message ids and the
// line settings of its two bootloaders.
#pragma once

#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/FwUpdateProfile.h"

namespace tolvane {

inline constexpr pluginsupport::FwUpdateProfile kFwProfile{
    {61272, 61273, 61422, 61267, 61268, 61269, 61270, 61264, 61275}, 61274, 126, 1236};
inline constexpr pluginsupport::ContainerMessages kContainerMessages{61260, 61261, 61262, 61263,
                                                                     61259};
inline constexpr pluginsupport::FwPortSetup kFramedBootPort{4, 1, 0, 500};     // 115200 baud
inline constexpr pluginsupport::FwPortSetup kLegacyBootPort{0, 100, 10, 2500}; // 9600 baud

} // namespace tolvane
