// The four texts of the change-giver window's status bar.
#pragma once

#include <array>
#include <string>

#include "model/ConfigImage.h"
#include "model/KGTexts.h"

namespace cambiora {

inline constexpr std::size_t kStatusPaneCount = 4;

// Device or file, "Serial : <serial>", "FW : <major>.<minor>.<release>" (minor and release in
// two digits), and the file's path. Words come from `texts`.
std::array<std::string, kStatusPaneCount> StatusPaneTexts(const CKGImage& image, bool connected,
                                                          const std::string& path,
                                                          const TextLookup& texts);

} // namespace cambiora
