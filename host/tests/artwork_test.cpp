// The pictures the program loads are, pixel for pixel, the ones its drawing code makes: a
// resource left stale after a change to the drawing, or a picture lost between the build and
// the program, shows here.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "draw_artwork.h"
#include "host/artwork.h"
#include "uikit/test/application.h"

namespace pantegra {
namespace {

// Both in one format with premultiplied alpha, as painted.
QImage Comparable(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class ArtworkTest : public ::testing::Test {
protected:
    void SetUp() override { uikit::test::EnsureApplication(); }
};

TEST_F(ArtworkTest, SplashPictureIsTheDrawnOne) {
    const QImage loaded = SplashPicture();
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), QSize(kSplashWidth, kSplashHeight));
    EXPECT_EQ(loaded.format(), QImage::Format_RGB888);
    EXPECT_TRUE(loaded == DrawSplashPicture());
}

TEST_F(ArtworkTest, ProgramIconHoldsEveryDrawnSize) {
    const QIcon icon = ProgramIcon();
    ASSERT_EQ(icon.availableSizes().size(), static_cast<qsizetype>(kProgramIconSizes.size()));
    for (const int size : kProgramIconSizes) {
        SCOPED_TRACE(size);
        const QImage loaded = icon.pixmap(QSize(size, size), 1.0).toImage();
        ASSERT_EQ(loaded.size(), QSize(size, size));
        EXPECT_TRUE(Comparable(loaded) == Comparable(DrawProgramIcon(size).toImage()));
    }
}

TEST_F(ArtworkTest, ToolbarButtonsAreTheDrawnOnes) {
    for (const auto& [picture, name] : kToolbarFiles) {
        SCOPED_TRACE(name);
        const QImage loaded = ToolbarIcon(picture).pixmap(QSize(16, 16), 1.0).toImage();
        ASSERT_EQ(loaded.size(), QSize(16, 16));
        EXPECT_TRUE(Comparable(loaded) == Comparable(DrawToolbarPicture(picture).toImage()));
    }
}

} // namespace
} // namespace pantegra
