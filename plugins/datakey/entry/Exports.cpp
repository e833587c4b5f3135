// The plug-in's exports: finding a key on a port, opening its window, the version, and the
// answer to a firmware update.
#include <memory>

#include <QMainWindow>

#include "common/plugin_interface.h"
#include "common/version_info.h"
#include "common/version_septet.h"
#include "entry/TallivonApp.h"
#include "model/Config.h"
#include "model/KeyLink.h"
#include "pluginsupport_ui/DeviceWindow.h"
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
    return tallivon::PingKey(portIndex);
}

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    const auto start =
        pluginsupport::DeviceStart::From(hostFrame, portIndex, release, releaseArg, instanceNumber);
    QMainWindow* frame = start.hostFrame;
    if (!tallivon::CConfig().Load()) {
        uikit::MessageBox(frame, tallivon::TallivonResources(), tallivon::kIdsRegistryDefaults);
        tallivon::CCfgDialog settings(frame);
        settings.DoModal();
    }
    tallivon::SetModulePaths();

    std::unique_ptr<tallivon::CKeyLink> link = tallivon::CKeyLink::Open(portIndex);
    if (!link) {
        start.GiveBack();
        uikit::MessageBox(frame, tallivon::TallivonResources(), tallivon::kIdsCannotOpenPort);
        return 0;
    }
    auto window = std::make_unique<tallivon::CHJMainDialog>(std::move(link));
    window->currencyFile = tallivon::currencyListPath;
    window->reportTemplate = tallivon::reportTemplatePath;
    // Without an MDI area the start fails like one that could not open its port.
    return pluginsupport::ShowDeviceWindow(std::move(window), start);
}

extern "C" std::int32_t Device_GetDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                                             std::uint8_t* productRelease,
                                             std::uint8_t* buildNumber, std::uint8_t* day,
                                             std::uint8_t* month, std::int32_t* year) {
    const pantegra::CVersionInfo info;
    return pantegra::WriteVersionSeptet(pantegra::ParseVersionSeptet(info), productMajor,
                                        productMinor, productRelease, buildNumber, day, month,
                                        year);
}

extern "C" std::int32_t Device_UpdateFirmware(void* hostFrame, std::uint8_t /*portIndex*/,
                                              ReleaseCallback release, void* releaseArg,
                                              std::uint16_t /*instanceNumber*/) {
    uikit::MessageBox(static_cast<QMainWindow*>(hostFrame), tallivon::TallivonResources(),
                      tallivon::kIdsNoFirmwareUpdate);
    GiveBack(release, releaseArg);
    return 1;
}
