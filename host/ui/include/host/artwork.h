// The program's pictures, drawn rather than loaded: the splash picture and the program icon.
#pragma once

#include <QIcon>
#include <QImage>

namespace pantegra {

inline constexpr int kSplashWidth = 632;
inline constexpr int kSplashHeight = 475;

// The splash picture, 632 x 475 pixels, 24 bits per pixel. Its lower part is light, for the
// black version text and legal notice drawn over it.
QImage SplashPicture();

// The program's icon (a coin bearing the product's initial) in the usual sizes.
QIcon ProgramIcon();

// The toolbar's 16 x 16 buttons.
enum class ToolbarPicture { New, About, ContextHelp };
QIcon ToolbarIcon(ToolbarPicture picture);

} // namespace pantegra
