// The splash window shown while the program starts: the drawn picture with the program's
// version text and legal notice over it. It closes by itself after 10 seconds, or at the first
// key press or mouse click anywhere in the program, which it swallows. A dialog that opens
// meanwhile (a start-up message box) closes it first, so its input is never taken.
#pragma once

#include <optional>
#include <string>

#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/version_block.h"

namespace pantegra {

// Which texts the splash draws over its picture.
struct SplashTexts {
    bool productName = false; // "ProductName"
    bool companyName = false; // "CompanyName"
    bool version = true;      // the version text
    bool legalNotice = true;  // "LegalCopyright"
    // Put before the version in the version text, in the program's language.
    QString release = QStringLiteral(" Release  ");
};

inline constexpr int kSplashTimeoutMs = 10000;

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    // The string values of a module's version block, through the first entry of its
    // translation table (language 0 and code page 1252 without one).
    class CModuleVersion {
    public:
        bool GetFileVersionInfo(const std::string& modulePath);
        // Empty when there is no block or no such value.
        std::string GetValue(const std::string& name) const;

    private:
        std::optional<platform::VersionBlock> block_;
        std::uint16_t language_ = 0;
        std::uint16_t codePage_ = 1252;
    };

    // Creates and shows the splash, centred on the screen, and starts its timer (10 s).
    // `mainWindow` is updated when the splash goes; `modulePath` is the file whose version
    // block gives the texts (the running program when empty). False when a splash is already
    // up.
    static bool ShowSplashScreen(const SplashTexts& texts = {}, QWidget* mainWindow = nullptr,
                                 const std::string& modulePath = {},
                                 int timeoutMs = kSplashTimeoutMs);
    // Offered every event of the program first: true when the event (a key press or a mouse
    // button press) was used to close the splash and must go no further.
    static bool PreTranslateAppMessage(QEvent* event);
    // Closes the splash (it deletes itself) and updates the main window.
    static void HideSplashScreen();
    // The splash while it is up, else nullptr.
    static CSplashWnd* Instance();

    const QString& VersionText() const { return versionText_; }
    const QString& LegalNotice() const { return legalNotice_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CSplashWnd(const SplashTexts& texts, QWidget* mainWindow, const std::string& modulePath);
    ~CSplashWnd() override;

    void CentreOnScreen();

    static CSplashWnd* instance_;

    SplashTexts switches_;
    QPointer<QWidget> mainWindow_;
    QImage picture_;
    QColor textColour_ = Qt::black;
    QString legalNotice_;
    QString companyName_;
    QString productName_;
    QString versionText_;
    QFont companyFont_;
    QFont productFont_;
    QFont textFont_;
    int width_ = 0;
    int height_ = 0;
    QBasicTimer timer_;
};

} // namespace pantegra
