// The application object of PanTegra-Tolvane.so: built and started when the host loads the
// plug-in, gone when the process ends (the host never unloads a plug-in).
#include "entry/TolvaneApp.h"

namespace {

tolvane::CPanTegraTolvaneApp theApp;
const bool started = theApp.InitInstance();

} // namespace
