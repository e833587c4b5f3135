// Every application look gives a disabled edit a face of its own: an edit the user cannot
// change must not read as one waiting for input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include "host/application_look.h"
#include "host/command_ids.h"
#include "uikit/test/application.h"
#include "uikit/test/screenshot.h"

namespace {

// The colour of the edit's face away from its frame and text: its right end, halfway down.
QColor FaceOf(QLineEdit* edit) {
    const QImage image = edit->grab().toImage();
    return image.pixelColor(image.width() - 8, image.height() / 2);
}

TEST(ApplicationLookTest, ADisabledEditLooksDisabledInEveryLook) {
    uikit::test::EnsureApplication();
    for (std::uint32_t id = pantegra::kIdAppLookWin2000; id <= pantegra::kIdAppLookOffice2007Aqua;
         ++id) {
        pantegra::ApplyApplicationLookStyle(pantegra::StyleForLook(id, 0));
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* enabled = new QLineEdit(QStringLiteral("12"), &window);
        auto* disabled = new QLineEdit(QStringLiteral("12"), &window);
        disabled->setEnabled(false);
        layout->addWidget(enabled);
        layout->addWidget(disabled);
        window.show();
        const QColor face = FaceOf(enabled);
        const QColor greyed = FaceOf(disabled);
        EXPECT_NE(face, greyed) << "look " << id << ": both " << face.name().toStdString();
        // The disabled face is the window's, as the rest of a disabled control.
        EXPECT_EQ(greyed, window.palette().color(QPalette::Window))
            << "look " << id << ": " << greyed.name().toStdString();
        uikit::test::SaveScreenshot(&window, QStringLiteral("host_look_%1_disabled_edit").arg(id));
    }
}

} // namespace
