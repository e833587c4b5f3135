/*
 * Each translation gets its own module: the English tables with the translation as satellite, so
 * ids it lacks fall back to English. String picks the first translation whose language matches
 * FrameworkLanguage at the moment of the call, and English when none matches.
 */
#include "uikit/translated_texts.h"

#include "uikit/framework_language.h"
#include "uikit/resources.h"

namespace uikit {

CTranslatedTexts::CTranslatedTexts(const ResourceTables& english,
                                   std::span<const TextTranslation> translations)
    : english_(std::make_unique<CResourceModule>(english)),
      translations_(translations.begin(), translations.end()) {
    for (const TextTranslation& t : translations_) {
        auto module = std::make_unique<CResourceModule>(english);
        module->SetSatellite(t.tables);
        translated_.push_back(std::move(module));
    }
}

CTranslatedTexts::~CTranslatedTexts() = default;

QString CTranslatedTexts::String(std::uint32_t id) const {
    const QLocale::Language language = FrameworkLanguage();
    for (std::size_t i = 0; i < translations_.size(); ++i) {
        if (translations_[i].language == language) {
            return translated_[i]->String(id);
        }
    }
    return english_->String(id);
}

} // namespace uikit
