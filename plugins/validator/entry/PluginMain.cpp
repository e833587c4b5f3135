// The application object of PanTegra-QV4HD.so: built and started when the host loads the
// plug-in, gone when the process ends (the host never unloads a plug-in).
#include "entry/QV7App.h"

namespace {

CPanTegraQV7App theApp;
const bool started = theApp.InitInstance();

} // namespace
