// The texts of the UI framework itself (standard buttons such as Cancel, the framework's own
// dialogs and context menus) in the language of the program's satellite: Qt's translations
// for that locale, from Qt's translations folder.
#pragma once

#include <string>

namespace uikit {

// Installs Qt's translations for `localeName` ("it_IT"), replacing those installed before;
// an empty name goes back to the framework's built-in English. False when no translation
// for that locale is installed (the framework then speaks English).
bool SetFrameworkLanguage(const std::string& localeName);

} // namespace uikit
