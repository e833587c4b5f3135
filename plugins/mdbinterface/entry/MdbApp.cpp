#include "entry/MdbApp.h"

#include "ui/MdbTexts.h"
#include "uikit/resources.h"

namespace tq3mdb {
namespace {

// The registered "Pathname" is read into a buffer of this many bytes.
constexpr std::size_t kPathBuffer = 1000;

} // namespace

} // namespace tq3mdb

CPanTegraTQ3MDBApp::CPanTegraTQ3MDBApp()
    : CPluginApp(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-TQ3-MDB",
                                                 "PanTegra-QV4HD.so", "PanTegra-TQ3-MDB"),
                 [](const PantegraResourceTables* tables) {
                     return tq3mdb::MdbResources().SetSatellite(tables);
                 }) {}

bool CPanTegraTQ3MDBApp::InitInstance() {
    return CPluginApp::InitInstance(tq3mdb::kRegistrationKey, tq3mdb::kPathBuffer);
}
