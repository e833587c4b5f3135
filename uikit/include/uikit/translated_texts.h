// Texts that a library of the framework carries in each language it speaks, compiled in: the
// library's own messages (uikit's, the plug-in support's), which no module's satellite holds.
// A look-up answers in the language the program set for the framework at start
// (framework_language.h), else in English.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QLocale>
#include <QString>

#include "platform/resource_tables.h"

namespace uikit {

class CResourceModule;

// One language's tables, with the same ids as the English ones.
struct TextTranslation {
    QLocale::Language language;
    const ResourceTables* tables;
};

// Immutable once built; look-ups may come from any thread.
class CTranslatedTexts {
public:
    // The tables are read into maps; `translations` and the tables they point to are kept for
    // Translations() and must outlive this object (they are constants of the library).
    CTranslatedTexts(const ResourceTables& english, std::span<const TextTranslation> translations);
    ~CTranslatedTexts();
    CTranslatedTexts(const CTranslatedTexts&) = delete;
    CTranslatedTexts& operator=(const CTranslatedTexts&) = delete;

    // The string with this id in the framework's language; the English one where that
    // language has none; an empty text for an unknown id.
    QString String(std::uint32_t id) const;

    // For checking the translations against the English texts.
    const CResourceModule& English() const { return *english_; }
    std::span<const TextTranslation> Translations() const { return translations_; }

private:
    std::unique_ptr<CResourceModule> english_;
    std::vector<TextTranslation> translations_;
    // English with one translation answering first, in the order of `translations_`.
    std::vector<std::unique_ptr<CResourceModule>> translated_;
};

} // namespace uikit
