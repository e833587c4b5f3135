// The application object of PanTegra-TQ3-MDB.so: built and started when the host loads the
// plug-in, gone when the process ends (the host never unloads a plug-in).
#include "entry/MdbApp.h"

namespace {

CPanTegraTQ3MDBApp theApp;
const bool started = theApp.InitInstance();

} // namespace
