// The program's pictures: the splash picture, the program icon and the toolbar buttons. They
// are drawn once, when the program is built, and carried as PNG resources: loading them costs
// a fraction of drawing them at every start.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <array>
#include <utility>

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

// The pictures' file names, in the resource folder kArtworkFolder and where the build writes
// them (the build lists the same names).
inline constexpr const char* kArtworkFolder = ":/pantegra/artwork/";
inline constexpr const char* kSplashFile = "splash.png";
inline constexpr std::array<int, 5> kProgramIconSizes{16, 24, 32, 48, 64};
inline QString ProgramIconFile(int size) {
    return QStringLiteral("icon-%1.png").arg(size);
}
inline constexpr std::array<std::pair<ToolbarPicture, const char*>, 3> kToolbarFiles{{
    {ToolbarPicture::New, "toolbar-new.png"},
    {ToolbarPicture::About, "toolbar-about.png"},
    {ToolbarPicture::ContextHelp, "toolbar-contexthelp.png"},
}};

} // namespace pantegra
