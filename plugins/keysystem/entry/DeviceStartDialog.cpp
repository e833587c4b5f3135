// Device_StartDialog: identifies the reader, makes sure the settings are there, takes the port
// and opens the key-system window on it.
#include <memory>

#include <QMainWindow>

#include "common/plugin_interface.h"
#include "entry/Config.h"
#include "entry/TolvaneApp.h"
#include "entry/TolvaneResources.h"
#include "pluginsupport/RS232Handler.h"
#include "ui/ConfigDialog.h"
#include "uikit/message_box.h"

namespace {

// Gives the connection back on a failed start after the port was taken.
void GiveBack(ReleaseCallback release, void* releaseArg) {
    if (release != nullptr) {
        release(releaseArg);
    }
}

} // namespace

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    (void)instanceNumber;
    auto* frame = static_cast<QMainWindow*>(hostFrame);
    const uikit::CResourceModule& texts = tolvane::TolvaneResources();

    // Sets protocolFlag for this port; no reader, no window (and no message).
    if (Device_Ping(portIndex) == 0) {
        return 0;
    }

    if (!CConfig().Load()) {
        uikit::MessageBox(frame, texts, tolvane::kIdsRegistryDefaults);
        CConfigDialog settings(frame);
        settings.DoModal();
    }

    tolvane::SetModulePaths();

    auto port = std::make_unique<CRS232Handler>();
    port->SetPortIndex(portIndex);
    if (!port->Reserve()) {
        uikit::MessageBox(frame, texts, tolvane::kIdsConnectionBusy);
        GiveBack(release, releaseArg);
        return 0;
    }

    // The key-system window for protocolFlag is created here and given the frame, the
    // instance number and the release callback with its argument.

    pluginsupport::ApplyPortSetup(*port, tolvane::ReaderPortSetup(protocolFlag));
    if (!tolvane::OpenWithRetries(*port)) {
        port->Release();
        GiveBack(release, releaseArg);
        uikit::MessageBox(frame, texts, tolvane::kIdsCannotOpenPort);
        return 0;
    }

    // The window comes next: it takes `port`, shows itself modelessly and returns 1; until
    // then the port and the connection are given back here.
    port->Release();
    GiveBack(release, releaseArg);
    return 0;
}
