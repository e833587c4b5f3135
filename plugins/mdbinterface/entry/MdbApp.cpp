/*
 * Builds the plug-in's application object from its language options and its resources, then starts
 * it with the plug-in's registration key.
 */
#include "entry/MdbApp.h"

#include "ui/MdbTexts.h"
#include "uikit/resources.h"

CPanTegraTQ3MDBApp::CPanTegraTQ3MDBApp()
    : CPluginApp(pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-TQ3-MDB",
                                                 "PanTegra-QV4HD.so", "PanTegra-TQ3-MDB"),
                 tq3mdb::MdbResources()) {}

bool CPanTegraTQ3MDBApp::InitInstance() {
    return CPluginApp::InitInstance(tq3mdb::kRegistrationKey);
}
