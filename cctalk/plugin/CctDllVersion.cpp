// QV7_GetCCTDllVersion of the two plug-ins that talk ccTalk: the version septet of the Serilon
// library the plug-in runs with. Linked into each of them as an object of its own, so neither
// plug-in's entry needs the library's header.
#include <serilon/Serilon.h>

#include "common/plugin_interface.h"

extern "C" PANTEGRA_PLUGIN_EXPORT std::int32_t
QV7_GetCCTDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                     std::uint8_t* productRelease, std::uint8_t* buildNumber, std::uint8_t* day,
                     std::uint8_t* month, std::int32_t* year) {
    CCT_GetCurrentDllInfo(productMajor, productMinor, productRelease, buildNumber, day, month,
                          year);
    return 1;
}
