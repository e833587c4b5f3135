// Device_StartDialog: a change-giver window on the device's file, found by the ping just before,
// or on a file the user chooses; a file that already has a window brings that window forward.
#include <memory>

#include <QMainWindow>

#include "common/plugin_interface.h"
#include "entry/CambioraApp.h"
#include "model/KGTexts.h"
#include "pluginsupport/PluginApp.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/KGMainDialog.h"
#include "ui/KGResources.h"
#include "uikit/file_dialog.h"

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    pluginsupport::StartPlugin();
    const auto start =
        pluginsupport::DeviceStart::From(hostFrame, portIndex, release, releaseArg, instanceNumber);
    // The ping's finding serves this start only: a later start without a fresh ping must not
    // open a path on a disk that may have gone since.
    const bool onDevice = cambiora::deviceFound;
    cambiora::deviceFound = false;

    auto window = std::make_unique<cambiora::CKGMainDialog>();
    std::string path;
    if (onDevice) {
        path = cambiora::deviceFilePath;
    } else {
        uikit::FileDialogRequest request;
        request.owner = start.hostFrame;
        request.filter = cambiora::Text(cambiora::kIdsImageFileFilter);
        request.defaultExtension = QStringLiteral("kg6");
        const std::optional<QString> chosen = uikit::GetOpenFileName(request);
        if (!chosen) {
            return 0; // nothing was taken: the release callback is not called
        }
        path = chosen->toStdString();
    }
    // One file, one window: two windows on one file would save over each other. The file's
    // window comes to the front instead, and this start takes nothing.
    if (cambiora::CKGMainDialog* open = cambiora::WindowOnFile(path)) {
        open->BringToFront();
        start.GiveBack();
        return 1;
    }
    window->SetStart(start); // its questions and messages belong to the host's frame
    window->closeHook = &cambiora::OnMainDialogClosed;
    window->windowOnFile = &cambiora::WindowOnFile;
    window->pluginPath = cambiora::pluginPath;
    window->SetFile(path, onDevice);
    if (!window->ReadConfiguration()) {
        return 0; // it has said why; no window is shown
    }
    cambiora::CKGMainDialog* shown = window.get();
    const std::int32_t result = pluginsupport::ShowDeviceWindow(std::move(window), start);
    if (result != 0) {
        cambiora::AddOpenWindow(shown); // it deletes itself when it is closed
    }
    return result;
}
