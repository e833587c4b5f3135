// Draws the program's pictures into PNG files in the folder given, under the names the
// program loads them by. Run at build time on the offscreen platform.
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <utility>

#include "draw_artwork.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artwork_gen <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    bool ok = pantegra::DrawSplashPicture().save(folder + pantegra::kSplashFile);
    for (const int size : pantegra::kProgramIconSizes) {
        ok = pantegra::DrawProgramIcon(size).save(folder + pantegra::ProgramIconFile(size)) && ok;
    }
    for (const auto& [picture, name] : pantegra::kToolbarFiles) {
        ok = pantegra::DrawToolbarPicture(picture).save(folder + name) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "artwork_gen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
