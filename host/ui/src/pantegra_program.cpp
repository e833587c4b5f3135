#include "host/pantegra_program.h"

#include <QApplication>
#include <QTimer>

#include "host/about_dlg.h"
#include "host/host_resources.h"
#include "host/host_texts.h"
#include "host/splash_wnd.h"
#include "platform/locale_table.h"
#include "uikit/framework_language.h"
#include "uikit/message_box.h"
#include "uikit/show_now.h"

namespace pantegra {

CPantegraProgram::CPantegraProgram() : resources_(HostResourceTables()) {
    ui_.SetTexts(&resources_);
    // A satellite's tables answer the frame's and the flows' texts alike.
    app_.Language().SetResourceSink([this](const PantegraResourceTables* tables) {
        if (!resources_.SetSatellite(tables)) {
            return false;
        }
        SetHostSatelliteTexts(tables);
        // The framework's own texts (standard buttons, its dialogs) follow the satellite.
        const platform::LanguageInfo* language =
            tables != nullptr ? platform::FindLanguage(app_.Language().CurrentLanguage()) : nullptr;
        uikit::SetFrameworkLanguage(language != nullptr ? language->localeName : "");
        return true;
    });
    app_.Language().SetMessageSink([this](const std::string& text) {
        uikit::MessageBox(frame_.get(), QString::fromStdString(text));
    });
}

CPantegraProgram::~CPantegraProgram() {
    uikit::SetFrameworkLanguage("");
    CSplashWnd::HideSplashScreen();
    // Device windows release their connections while the frame goes.
    ui_.CloseWaitWindow();
    frame_.reset();
    ui_.SetFrame(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CPantegraProgram::CreateFrame() {
    frame_ = std::make_unique<CMainFrame>(resources_);
    ui_.SetFrame(frame_.get());
    frame_->SetLanguage(&app_.Language());
    frame_->SetCommandHandler(kIdFileNew, [this] { app_.OnConnectNewDevice(); });
    frame_->SetCommandHandler(kIdFirmwareUpdate, [this] { app_.OnFirmwareUpdate(); });
    frame_->SetCommandHandler(kIdAppAbout, [this] { OnAppAbout(); });
}

bool CPantegraProgram::InitInstance() {
    app_.Language().SelectStartupLanguage();
    app_.Language().InstallHelpFile(); // its result plays no part
    CreateFrame();
    // Version text and legal notice, not the company and product names.
    SplashTexts splashTexts;
    splashTexts.release = resources_.String(kIdsSplashRelease);
    CSplashWnd::ShowSplashScreen(splashTexts, frame_.get());
    if (CSplashWnd* splash = CSplashWnd::Instance()) {
        // Seen from the start: the plug-ins load without a return to the event loop.
        uikit::ShowAndPaintNow(splash);
    }
    if (!app_.LoadRegisteredDevices()) {
        return false;
    }
    app_.ScanConnections();
    frame_->SetApplication(&app_);
    frame_->StartDeviceNotifications();
    // The frame appears when start-up is over, under the splash until that closes.
    frame_->ShowAtStart();
    if (CSplashWnd* splash = CSplashWnd::Instance()) {
        splash->raise();
    }
    return true;
}

void CPantegraProgram::OnAppAbout() {
    CAboutDlg about(resources_, frame_.get());
    about.CopyDeviceTable(app_.Devices());
    about.Run();
}

namespace {

class ExitAtPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

void ExitAtFirstPaint(QWidget& window) {
    window.installEventFilter(new ExitAtPaint(&window));
}

} // namespace

int RunPantegra(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora Group"));
    QApplication::setApplicationName(QStringLiteral("Pantegra"));
    CPantegraProgram program;
    if (!program.InitInstance()) {
        return 1;
    }
    // For timing start-up: the program ends once the main frame has painted.
    if (qEnvironmentVariableIsSet("PANTEGRA_EXIT_WHEN_SHOWN")) {
        ExitAtFirstPaint(program.Frame());
    }
    return QApplication::exec();
}

} // namespace pantegra
