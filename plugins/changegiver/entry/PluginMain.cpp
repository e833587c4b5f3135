// The application object of PanTegra-Cambiora.so: built and started when the host loads the
// plug-in, gone when the process ends (the host never unloads a plug-in).
#include "entry/CambioraApp.h"

namespace {

cambiora::CPanTegraCambioraApp theApp;
const bool started = theApp.InitInstance();

} // namespace
