// The running program: application object, user interface and main frame, built and torn
// down in an order that keeps every connection record alive until the last device window
// (destroyed with the frame) has given its connection back.
#pragma once

#include <memory>

#include "host/main_frame.h"
#include "host/pantegra_app.h"
#include "host/qt_host_ui.h"
#include "uikit/resources.h"

namespace pantegra {

class CPantegraProgram {
public:
    CPantegraProgram();
    ~CPantegraProgram();
    CPantegraProgram(const CPantegraProgram&) = delete;
    CPantegraProgram& operator=(const CPantegraProgram&) = delete;

    // Start-up: the user-interface language (satellite and help file), the frame, the
    // splash window, then the plug-ins are loaded and bound, the connections listed, and the
    // frame is shown at 0, 0 with 1024 x 768 pixels and starts passing device notifications
    // on. False when the program must end (nothing registered).
    bool InitInstance();

    // Help > About: the program's and every plug-in's version.
    void OnAppAbout();

    // Exists from InitInstance on.
    CMainFrame& Frame() { return *frame_; }
    CPantegraApp& App() { return app_; }
    CQtHostUi& Ui() { return ui_; }
    // The host's texts in the language in force.
    const uikit::CResourceModule& Resources() const { return resources_; }

private:
    void CreateFrame();

    uikit::CResourceModule resources_; // outlives the language object that fills it
    CQtHostUi ui_;
    CPantegraApp app_{ui_};
    std::unique_ptr<CMainFrame> frame_; // declared last: destroyed first
};

// The program's entry: runs the message loop until the user exits.
int RunPantegra(int argc, char** argv);

} // namespace pantegra
