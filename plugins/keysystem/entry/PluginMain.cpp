// The application object of PanTegra-Tolvane.so: built and started by the first export the host
// calls, gone when the process ends (the host never unloads a plug-in).
#include "entry/TolvaneApp.h"

void pluginsupport::StartPlugin() {
    pluginsupport::StartedApp<tolvane::CPanTegraTolvaneApp>();
}
