// The application object of PanTegra-QV4HD.so: built and started by the first export the host
// calls, gone when the process ends (the host never unloads a plug-in).
#include "entry/QV7App.h"

void pluginsupport::StartPlugin() {
    pluginsupport::StartedApp<CPanTegraQV7App>();
}
