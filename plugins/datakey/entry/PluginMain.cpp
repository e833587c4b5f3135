// The application object of PanTegra-Tallivon.so: built and started when the host loads the
// plug-in, gone when the process ends (the host never unloads a plug-in).
#include "entry/TallivonApp.h"

namespace {

CPanTegraTallivonApp theApp;
const bool started = theApp.InitInstance();

} // namespace
