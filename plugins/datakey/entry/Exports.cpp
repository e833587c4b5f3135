// The plug-in's exports: finding a key on a port, opening its window, the version, and the
// answer to a firmware update.
#include <memory>

#include <QMainWindow>

#include "common/plugin_interface.h"
#include "entry/TallivonApp.h"
#include "model/Config.h"
#include "model/KeyLink.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/CfgDialog.h"
#include "ui/HJMainDialog.h"
#include "ui/TallivonTexts.h"
#include "uikit/message_box.h"

// StartPlugin runs at the top of every export, so any of them can be the first call the host
// makes. The ping result comes straight from PingKey.
extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    pluginsupport::StartPlugin();
    return tallivon::PingKey(portIndex);
}

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    pluginsupport::StartPlugin();
    const auto start =
        pluginsupport::DeviceStart::From(hostFrame, portIndex, release, releaseArg, instanceNumber);
    QMainWindow* frame = start.hostFrame;
    // If the settings fail to load, the user is warned and the settings dialog opens modally. The
    // start goes on whatever the dialog returns.
    if (!tallivon::CConfig().Load()) {
        uikit::MessageBox(frame, tallivon::TallivonResources(), tallivon::kIdsRegistryDefaults);
        tallivon::CCfgDialog settings(frame);
        settings.DoModal();
    }
    // The paths are set afresh on each start, from the pluginPath read at load.
    tallivon::SetModulePaths();

    std::unique_ptr<tallivon::CKeyLink> link = tallivon::CKeyLink::Open(portIndex);
    if (!link) {
        // The start is given back before the message box, and the 0 returned tells the host that
        // no window opened.
        start.GiveBack();
        uikit::MessageBox(frame, tallivon::TallivonResources(), tallivon::kIdsCannotOpenPort);
        return 0;
    }
    auto window = std::make_unique<tallivon::CHJMainDialog>(std::move(link));
    // The window takes ownership of the link and receives the currency list and report template
    // paths that were just set.
    window->currencyFile = tallivon::currencyListPath;
    window->reportTemplate = tallivon::reportTemplatePath;
    // Without an MDI area the start fails like one that could not open its port.
    return pluginsupport::ShowDeviceWindow(std::move(window), start);
}

extern "C" std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t /*portIndex*/,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    pluginsupport::StartPlugin();
    // No update is offered: the message is shown, the host's release callback and argument are
    // given back, and 1 is returned.
    uikit::MessageBox(static_cast<QMainWindow*>(hostFrame), tallivon::TallivonResources(),
                      tallivon::kIdsNoFirmwareUpdate);
    pluginsupport::DeviceStart{.release = release, .releaseArg = releaseArg}.GiveBack();
    return 1;
}
