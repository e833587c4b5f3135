#include "uikit/framework_language.h"

#include <atomic>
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

// Read by look-ups on any thread.
std::atomic<QLocale::Language>& Language() {
    static std::atomic<QLocale::Language> language{QLocale::AnyLanguage};
    return language;
}

} // namespace

QLocale::Language FrameworkLanguage() {
    return Language().load();
}

bool SetFrameworkLanguage(const std::string& localeName) {
    Language().store(localeName.empty() ? QLocale::AnyLanguage
                                        : QLocale(QString::fromStdString(localeName)).language());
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
