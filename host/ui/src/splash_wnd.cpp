/*
 * Shows at most one splash window at a time, held in instance_ and centred on the primary screen,
 * with the program's picture and its company, product, version and legal texts read from the
 * program file's version block. An application-wide event filter, installed once, routes events to
 * PreTranslateAppMessage while a splash is up. A key, a mouse click or the timeout closes it, and
 * it steps aside as soon as a modal window shows. HideSplashScreen clears instance_ before
 * closing, so every later check sees no splash, and the window deletes itself from the event loop.
 */
#include "host/splash_wnd.h"

#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "host/about_texts.h"
#include "host/artwork.h"
#include "platform/dynload.h"

namespace pantegra {
namespace {

// Hands every event of the program to the splash first, while one is up.
class SplashInputFilter : public QObject {
public:
    using QObject::QObject;
    // Only input that the splash consumes returns true; every other event reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A dialog that comes up during start-up (a message box) is meant to be answered:
        // the splash steps aside before it shows, so it is never behind the splash and its
        // first click or key is its own.
        if (event->type() == QEvent::Show && CSplashWnd::Instance() != nullptr) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->isWindow() && widget != CSplashWnd::Instance() &&
                (widget->isModal() || qobject_cast<const QDialog*>(widget) != nullptr)) {
                CSplashWnd::HideSplashScreen();
            }
            return false;
        }
        if (QApplication::activeModalWidget() != nullptr) {
            return false; // input for a modal window is never the splash's
        }
        return CSplashWnd::PreTranslateAppMessage(event);
    }
};

// A key whose shortcut check closed the splash; its key press is swallowed too.
int pendingKey = 0;

// The flag is kept as a property of the application, so a later splash never adds a second filter;
// qApp owns the filter.
void InstallInputFilterOnce() {
    static constexpr const char* kInstalled = "pantegraSplashFilter";
    if (qApp != nullptr && !qApp->property(kInstalled).toBool()) {
        qApp->installEventFilter(new SplashInputFilter(qApp));
        qApp->setProperty(kInstalled, true);
    }
}

// Only these three buttons close the splash; clicks with any other button pass through.
bool ClosingButton(Qt::MouseButton button) {
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

QString ReplaceAll(QString text, const QString& from, const QString& to) {
    return text.replace(from, to);
}

} // namespace

CSplashWnd* CSplashWnd::instance_ = nullptr;

bool CSplashWnd::CModuleVersion::GetFileVersionInfo(const std::string& modulePath) {
    if (modulePath.empty()) {
        return false;
    }
    block_ = platform::VersionBlock::ReadFromFile(modulePath);
    if (!block_) {
        return false;
    }
    // The first translation listed chooses the StringFileInfo table GetValue reads; with none,
    // language_ and codePage_ keep their initial values.
    const auto translations = block_->Translations();
    if (!translations.empty()) {
        language_ = translations.front().first;
        codePage_ = translations.front().second;
    }
    return true;
}

std::string CSplashWnd::CModuleVersion::GetValue(const std::string& name) const {
    if (!block_) {
        return {};
    }
    // Four hex digits each for language and code page: language 0x0409 with code page 0x04b0 gives
    // "\StringFileInfo\040904b0\", 25 characters, which fit the 40 bytes.
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\",
                  static_cast<unsigned>(language_), static_cast<unsigned>(codePage_));
    // With no version block or no such value, the result is an empty string.
    return block_->Query(prefix + name).value_or("");
}

CSplashWnd::CSplashWnd(const SplashTexts& texts, QWidget* mainWindow, const std::string& modulePath)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      switches_(texts), mainWindow_(mainWindow), picture_(SplashPicture()) {
    // Because of this, HideSplashScreen only calls close(); the destructor clears instance_ only
    // if it still points at this window.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program's windows keep the keyboard: the key that closes the splash reaches them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);

    companyFont_ = QFont(QStringLiteral("Courier New"));
    companyFont_.setPixelSize(80);
    companyFont_.setWeight(QFont::Black);
    companyFont_.setItalic(true);
    companyFont_.setUnderline(true);
    productFont_ = QFont(QStringLiteral("Courier New"));
    productFont_.setPixelSize(60);
    productFont_.setWeight(QFont::Black);
    textFont_ = QFont(QStringLiteral("Arial"));
    textFont_.setPixelSize(14);

    CModuleVersion version;
    // An empty modulePath reads the running program's own file; if that fails, all four texts stay
    // empty.
    if (version.GetFileVersionInfo(modulePath.empty() ? platform::ProgramPath() : modulePath)) {
        companyName_ = QString::fromStdString(version.GetValue("CompanyName"));
        productName_ = QString::fromStdString(version.GetValue("ProductName"));
        legalNotice_ = QString::fromStdString(version.GetValue("LegalCopyright"));
        const QString text = QString::fromStdString(VersionDisplayText(
            version.GetValue("ProductVersion"), version.GetValue("FileVersion")));
        // Every "/ " loses its space, so "A / B" becomes "A /B".
        versionText_ = ReplaceAll(texts.release + text, QStringLiteral("/ "), QStringLiteral("/"));
    }
}

CSplashWnd::~CSplashWnd() {
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

bool CSplashWnd::ShowSplashScreen(const SplashTexts& texts, QWidget* mainWindow,
                                  const std::string& modulePath, int timeoutMs) {
    // A second call while a splash is up does nothing and returns false.
    if (instance_ != nullptr) {
        return false;
    }
    auto* splash = new CSplashWnd(texts, mainWindow, modulePath);
    // Without a picture no splash appears; the window was never shown, so it is deleted at once.
    if (splash->picture_.isNull()) {
        delete splash;
        return false;
    }
    // instance_ is set before show(), so the filter already treats the splash's own Show event as
    // the splash's and does not hide it.
    instance_ = splash;
    InstallInputFilterOnce();
    splash->resize(splash->picture_.size());
    splash->CentreOnScreen();
    splash->show();
    // The timeout arrives in this window's timerEvent, which hides the splash.
    splash->timer_.start(timeoutMs, splash);
    return true;
}

CSplashWnd* CSplashWnd::Instance() {
    return instance_;
}

void CSplashWnd::HideSplashScreen() {
    CSplashWnd* splash = instance_;
    if (splash == nullptr) {
        return;
    }
    // Cleared first, so a nested call from the close returns early, and the filter stops treating
    // input as the splash's.
    instance_ = nullptr;
    splash->timer_.stop();
    // The main window is repainted where the splash covered it, unless it has been destroyed
    // meanwhile.
    QPointer<QWidget> mainWindow = splash->mainWindow_;
    splash->close(); // deleted from the event loop
    if (mainWindow) {
        mainWindow->update();
    }
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (pendingKey != 0 && static_cast<QKeyEvent*>(event)->key() == pendingKey) {
            pendingKey = 0;
            return true;
        }
        // A key press other than the pending one falls through: it closes a splash that is still
        // up and is swallowed; with no splash it passes.
        break;
    case QEvent::ShortcutOverride:
        // The check for a shortcut comes before the key press itself: the key closes the
        // splash here and its press is swallowed when it follows.
        if (instance_ != nullptr) {
            pendingKey = static_cast<QKeyEvent*>(event)->key();
            // Accepting the override delivers the key as a key press rather than a shortcut, which
            // the pending-key check above then swallows.
            event->accept();
            HideSplashScreen();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (instance_ != nullptr && ClosingButton(static_cast<QMouseEvent*>(event)->button())) {
            HideSplashScreen();
            return true;
        }
        return false;
    default:
        return false;
    }
    if (instance_ == nullptr) {
        return false;
    }
    HideSplashScreen();
    return true;
}

void CSplashWnd::CentreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), picture_);

    // The current window size, which can exceed the picture after a resize; the picture is
    // stretched to fill it.
    const int centre = width() / 2;
    const int h = height();
    if (width_ < picture_.width()) {
        width_ = picture_.width();
        height_ = picture_.height();
    }
    p.setPen(textColour_);
    p.setRenderHint(QPainter::TextAntialiasing);
    int widest = 0;
    int tallest = 0;
    // Draws `text` centred on the centre column with its top at `top`.
    auto draw = [&](const QString& text, const QFont& font, int top, qreal angle) {
        const QFontMetrics metrics(font);
        const int w = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        widest = std::max(widest, w);
        tallest = std::max(tallest, th);
        p.save();
        p.setFont(font);
        // Moving the origin to the text's centre makes the rotation turn the text about its own
        // centre; a positive angle tilts it counter-clockwise.
        p.translate(centre, top + th / 2);
        p.rotate(-angle);
        p.drawText(QRect(-w / 2, -th / 2, w, th), Qt::AlignCenter, text);
        p.restore();
    };
    if (switches_.productName) {
        const int th = QFontMetrics(productFont_).height();
        draw(productName_, productFont_, h / 2 - th / 2, 5.0);
    }
    if (switches_.companyName) {
        draw(companyName_, companyFont_, 5, 0.0);
    }
    if (switches_.version) {
        const int th = QFontMetrics(textFont_).height();
        // For a window 300 pixels high and a 16-pixel line, the version's top is 200 - 16 - 13 =
        // 171.
        draw(versionText_, textFont_, 2 * h / 3 - th - 13, 0.0);
    }
    if (switches_.legalNotice) {
        const int th = QFontMetrics(textFont_).height();
        draw(legalNotice_, textFont_, h - th - 5, 0.0);
    }
    // A text 620 pixels wide on a 500-pixel picture makes the width 670; the repaint that update()
    // asks for then finds everything fitting, so the window grows only once.
    if (width_ < widest || height_ < tallest) {
        // A text wider than the picture widens the window; the picture keeps its height.
        width_ = std::max(width_, widest + 50);
        height_ = std::max(height_, 2 * tallest);
        resize(width_, height_);
        CentreOnScreen();
        update();
    }
}

void CSplashWnd::timerEvent(QTimerEvent* event) {
    // Only this window's own timer hides the splash.
    if (event->timerId() == timer_.timerId()) {
        HideSplashScreen();
    }
}

} // namespace pantegra
