// The plug-in's exports: finding a key on a port, opening its window, the version, and the
// answer to a firmware update.
#include <memory>

#include <QMainWindow>

#include "common/plugin_interface.h"
#include "entry/TallivonApp.h"
#include "model/Config.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport/PortReservation.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/HJProtocol.h"
#include "protocol/HJProtocolManager.h"
#include "protocol/KeyPort.h"
#include "ui/CfgDialog.h"
#include "ui/HJMainDialog.h"
#include "ui/TallivonTexts.h"
#include "uikit/message_box.h"

namespace {

void GiveBack(ReleaseCallback release, void* releaseArg) {
    if (release != nullptr) {
        release(releaseArg);
    }
}

} // namespace

extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    pluginsupport::StartPlugin();
    CRS232Handler port;
    tallivon::ConfigureKeyPort(port, portIndex);
    const pluginsupport::CReservedPort reserved(port);
    if (!reserved.Held() || !pluginsupport::OpenWithRetries(port)) {
        return 0;
    }
    tallivon::CHJProtocol protocol(port);
    tallivon::CHJProtocolManager manager(port, protocol);
    tallivon::HJKeyInfo info;
    return manager.ReadKeyInfo(info) ? 1 : 0;
}

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    pluginsupport::StartPlugin();
    auto* frame = static_cast<QMainWindow*>(hostFrame);
    if (!tallivon::CConfig().Load()) {
        uikit::MessageBox(frame, tallivon::TallivonResources(), tallivon::kIdsRegistryDefaults);
        tallivon::CCfgDialog settings(frame);
        settings.DoModal();
    }
    tallivon::SetModulePaths();

    // A handler of this window's own: a port another window holds is found busy when opened.
    auto port = std::make_unique<CRS232Handler>();
    tallivon::ConfigureKeyPort(*port, portIndex);
    port->Reserve();
    if (!pluginsupport::OpenWithRetries(*port)) {
        port->Release();
        GiveBack(release, releaseArg);
        uikit::MessageBox(frame, tallivon::TallivonResources(), tallivon::kIdsCannotOpenPort);
        return 0;
    }
    auto window = std::make_unique<tallivon::CHJMainDialog>(std::move(port));
    window->hostFrame = frame;
    window->portIndex = portIndex;
    window->releaseCallback = release;
    window->releaseArg = releaseArg;
    window->instanceNumber = instanceNumber;
    window->currencyFile = tallivon::currencyListPath;
    window->reportTemplate = tallivon::reportTemplatePath;
    if (!window->ShowModeless()) {
        // No MDI area to show it in: the start fails like one that could not open its port
        // (the unshown window releases the port and calls nothing).
        window.reset();
        GiveBack(release, releaseArg);
        return 0;
    }
    window.release(); // deletes itself when it is closed
    return 1;
}

extern "C" std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t /*portIndex*/,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    pluginsupport::StartPlugin();
    uikit::MessageBox(static_cast<QMainWindow*>(hostFrame), tallivon::TallivonResources(),
                      tallivon::kIdsNoFirmwareUpdate);
    GiveBack(release, releaseArg);
    return 1;
}
