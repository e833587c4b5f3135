// Device_Change: a removable volume came or went. Windows whose file vanished are marked; when
// their file is back they read it again, or close when that fails. A device disk that comes
// back unmounted is mounted first, as a file manager would, for the windows that wait for it.
#include <algorithm>
#include <vector>

#include "common/plugin_interface.h"
#include "entry/CambioraApp.h"
#include "entry/DiskSearch.h"
#include "platform/volumes.h"
#include "pluginsupport/PluginApp.h"
#include "ui/KGMainDialog.h"

extern "C" void Device_Change(std::uint8_t event) {
    pluginsupport::StartPlugin();
    // A copy: a window that closes on the way leaves the list, which must not make the walk
    // skip the window after it.
    const std::vector<cambiora::CKGMainDialog*> windows = cambiora::OpenWindows();
    if (event == pantegra::kDeviceArrived) {
        const auto waiting = std::find_if(windows.begin(), windows.end(),
                                          [](const auto* w) { return w->Missing(); });
        if (waiting != windows.end()) {
            const cambiora::DeviceSearch found =
                cambiora::DiskSearch().Search(platform::ListRemovableVolumes());
            cambiora::ReportUnmountable(*waiting, found.refused);
        }
    }
    for (cambiora::CKGMainDialog* window : windows) {
        // Still open? A question shown on the way runs the event loop, and a window may have
        // been closed meanwhile.
        const std::vector<cambiora::CKGMainDialog*>& open = cambiora::OpenWindows();
        if (std::find(open.begin(), open.end(), window) == open.end()) {
            continue;
        }
        if (event == pantegra::kDeviceRemoved) {
            if (!window->FileExists()) {
                window->SetMissing(true);
            }
        } else if (event == pantegra::kDeviceArrived) {
            if (!window->Missing() || !window->FileExists()) {
                continue;
            }
            window->SetMissing(false);
            window->OnFileBack(); // closes the window when its file cannot be read again
        }
    }
}
