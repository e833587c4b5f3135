#include "uikit/framework_language.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace uikit {
namespace {

// The translator installed now, if any. User-interface thread only.
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool SetFrameworkLanguage(const std::string& localeName) {
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (localeName.empty()) {
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the texts of the widgets and dialogs the program uses.
    if (!translator->load(QLocale(QString::fromStdString(localeName)), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace uikit
