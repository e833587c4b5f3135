// The texts of the UI framework itself in the language of the program's satellite: Qt's
// translations for that locale, from Qt's translations folder (standard buttons such as Cancel,
// Qt's own dialogs and context menus), and the messages of the framework's libraries
// (framework_texts.h). The program sets it once at start, before its windows open.
#pragma once

#include <string>

#include <QLocale>

namespace uikit {

// Installs Qt's translations for `localeName` ("it_IT"), replacing those installed before;
// an empty name goes back to the framework's built-in English. False when no translation
// for that locale is installed (the framework then speaks English).
// The language of the framework's own messages follows `localeName` either way.
bool SetFrameworkLanguage(const std::string& localeName);

// The language set last; QLocale::AnyLanguage while none is (English texts). Any thread.
QLocale::Language FrameworkLanguage();

} // namespace uikit
