// Device_StartDialog: identifies the reader, makes sure the settings are there, takes the port
// and opens the key-system window on it.
#include <memory>

#include <QMainWindow>

#include "common/plugin_interface.h"
#include "entry/TolvaneApp.h"
#include "entry/WindowSettings.h"
#include "model/Config.h"
#include "model/ReaderSession.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/ConfigDialog.h"
#include "ui/KeySystemTexts.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    pluginsupport::StartPlugin();
    const pluginsupport::DeviceStart start =
        pluginsupport::DeviceStart::From(hostFrame, portIndex, release, releaseArg, instanceNumber);
    QMainWindow* frame = start.hostFrame;
    const uikit::CResourceModule& texts = tolvane::KeySystemResources();

    // Sets tolvane::protocolFlag for this port; no reader, no window (and no message).
    if (Device_Ping(portIndex) == 0) {
        return 0;
    }

    if (!tolvane::CConfig().Load()) {
        uikit::MessageBox(frame, texts, tolvane::kIdsRegistryDefaults);
        tolvane::CConfigDialog settings(frame);
        settings.DoModal();
    }

    tolvane::SetModulePaths();

    tolvane::OpenedSession opened = tolvane::CReaderSession::Open(tolvane::protocolFlag, portIndex);
    if (opened.status == tolvane::SessionOpen::Busy) {
        uikit::MessageBox(frame, texts, tolvane::kIdsConnectionBusy);
        start.GiveBack();
        return 0;
    }
    if (opened.status != tolvane::SessionOpen::Opened) {
        start.GiveBack();
        uikit::MessageBox(frame, texts, tolvane::kIdsCannotOpenPort);
        return 0;
    }

    // From here the session owns the port and its reservation; the window owns the session
    // and calls the release callback when it goes.
    auto window = std::make_unique<tolvane::CTolvaneNewDialog>(std::move(opened.session));
    window->SetPluginSettings(&tolvane::WindowSettings());
    // A frame without an MDI area has no place for the window: the start fails like one that
    // could not open its port.
    return pluginsupport::ShowDeviceWindow(std::move(window), start);
}
