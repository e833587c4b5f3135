// The application object of PanTegra-TQ3-MDB.so: built and started by the first export the host
// calls, gone when the process ends (the host never unloads a plug-in).
#include "entry/MdbApp.h"

void pluginsupport::StartPlugin() {
    pluginsupport::StartedApp<CPanTegraTQ3MDBApp>();
}
