/*
 * Builds the status bar's four texts from the image, the connection state and the file's path,
 * taking the words through `texts`.
 */
#include "model/StatusPanes.h"

#include <cstdio>

namespace cambiora {

std::array<std::string, kStatusPaneCount> StatusPaneTexts(const CKGImage& image, bool connected,
                                                          const std::string& path,
                                                          const TextLookup& texts) {
    std::array<std::string, kStatusPaneCount> panes;
    panes[0] = texts(connected ? kIdsChangeGiverOnFile : kIdsConfigurationFile);
    panes[1] = texts(kIdsSerialWord) + " : " + std::to_string(image.SerialNumber());
    char firmware[32];
    // The major number is printed as it is, and minor and release are padded to two digits: bytes
    // 3, 7 and 12 give "3.07.12".
    std::snprintf(firmware, sizeof firmware, "%d.%02d.%02d", image.U8(image::kFirmwareVersion),
                  image.U8(image::kFirmwareVersion + 1), image.U8(image::kFirmwareVersion + 2));
    panes[2] = texts(kIdsFirmwareWord) + " : " + firmware;
    panes[3] = path;
    return panes;
}

} // namespace cambiora
