// The program's pictures as drawn by code. They are drawn once, when the program is built,
// into the PNG files it carries as resources (artwork_gen); the program loads those.
#pragma once

#include <QImage>
#include <QPixmap>

#include "host/artwork.h"

namespace pantegra {

QImage DrawSplashPicture();
// The program icon at `size` x `size` pixels, transparent around the coin.
QPixmap DrawProgramIcon(int size);
QPixmap DrawToolbarPicture(ToolbarPicture picture);

} // namespace pantegra
