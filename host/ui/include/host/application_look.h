// The program's visual styles ("Application Look"): nine ids kept from the menu, each shown
// with a Qt style and a palette of the same spirit. The style applies to the whole program,
// plug-in windows included.
#pragma once

#include <cstdint>

#include <QPalette>
#include <QString>

namespace pantegra {

inline constexpr std::uint32_t kDefaultApplicationLook = 214;
// HKCU key and value the look is kept under.
inline constexpr const char* kWorkspaceKey = "Software\\Velmora Group\\Pantegra\\Workspace";
inline constexpr const char* kApplicationLookValue = "ApplicationLook";

struct ApplicationLookStyle {
    QString styleName; // a QStyleFactory key
    QPalette palette;
};

// The style for `id`; an id outside 210 to 218 gives Office 2007 in `office2007Colour` (one
// of 215 to 218, the colour last chosen).
ApplicationLookStyle StyleForLook(std::uint32_t id, std::uint32_t office2007Colour);

// Applies it to the application.
void ApplyApplicationLookStyle(const ApplicationLookStyle& style);

// "ApplicationLook" as stored, default 214; and writing it back.
std::uint32_t ReadApplicationLook();
void WriteApplicationLook(std::uint32_t id);

} // namespace pantegra
