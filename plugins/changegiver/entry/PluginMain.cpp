// The application object of PanTegra-Cambiora.so: built and started by the first export the host
// calls, gone when the process ends (the host never unloads a plug-in).
#include "entry/CambioraApp.h"

void pluginsupport::StartPlugin() {
    pluginsupport::StartedApp<cambiora::CPanTegraCambioraApp>();
}
