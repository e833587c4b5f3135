// The MDB-interface plug-in's application object: built when the host loads the plug-in; it
// reads the plug-in's own registration, chooses the user-interface language and installs the
// help file.
#pragma once

#include <string>

#include "common/ui_language.h"

namespace tq3mdb {

// The plug-in's registration under HKLM.
inline constexpr const char* kRegistrationKey =
    "SOFTWARE\\Velmora Group\\PanTegra\\Registered\\TQ3-MDB-Professional-Release";

} // namespace tq3mdb

class CPanTegraTQ3MDBApp {
public:
    CPanTegraTQ3MDBApp();
    CPanTegraTQ3MDBApp(const CPanTegraTQ3MDBApp&) = delete;
    CPanTegraTQ3MDBApp& operator=(const CPanTegraTQ3MDBApp&) = delete;

    // Reads the registration's "Pathname", chooses the language, installs its help file and
    // sets the help path. Always true.
    bool InitInstance();

    pantegra::CUiLanguage& Language() { return language_; }
    const std::string& ModulePath() const { return modulePath_; }
    const std::string& HelpFilePath() const { return helpFilePath_; }

private:
    pantegra::CUiLanguage language_;
    std::string modulePath_;
    std::string helpFilePath_;
};
