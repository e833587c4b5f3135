#include "host/pantegra_program.h"

#include <QApplication>

namespace pantegra {

CPantegraProgram::CPantegraProgram() : frame_(std::make_unique<CMainFrame>()) {
    ui_.SetFrame(frame_.get());
    frame_->SetCommandHandler(kIdFileNew, [this] { app_.OnConnectNewDevice(); });
    frame_->SetCommandHandler(kIdFirmwareUpdate, [this] { app_.OnFirmwareUpdate(); });
}

CPantegraProgram::~CPantegraProgram() {
    // Device windows release their connections while the frame goes.
    ui_.CloseWaitWindow();
    frame_.reset();
    ui_.SetFrame(nullptr);
}

bool CPantegraProgram::InitInstance() {
    if (!app_.LoadRegisteredDevices()) {
        return false;
    }
    app_.ScanConnections();
    frame_->show();
    frame_->move(0, 0);
    frame_->resize(1024, 768);
    return true;
}

int RunPantegra(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora Group"));
    QApplication::setApplicationName(QStringLiteral("Pantegra"));
    CPantegraProgram program;
    if (!program.InitInstance()) {
        return 1;
    }
    return QApplication::exec();
}

} // namespace pantegra
