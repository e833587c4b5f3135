#include "pluginsupport_ui/SupportTexts.h"

#include "uikit/translated_texts.h"

namespace pluginsupport {
namespace {

constexpr std::uint32_t Id(SupportText id) {
    return static_cast<std::uint32_t>(id);
}

constexpr uikit::StringEntry kEnglish[] = {
    {Id(SupportText::FirmwareFileFilter),
     "Firmware Encrypted Files (*.vms)|*.vms|All Files (*.*)|*.*||"},
    {Id(SupportText::FirmwareProgressCaption), "Updating Firmware, please WAIT"},
};

constexpr uikit::StringEntry kItalian[] = {
    {Id(SupportText::FirmwareFileFilter),
     "File firmware cifrati (*.vms)|*.vms|Tutti i file (*.*)|*.*||"},
    {Id(SupportText::FirmwareProgressCaption), "Aggiornamento firmware in corso, ATTENDERE"},
};

constexpr uikit::ResourceTables kEnglishTables = uikit::MakeResourceTables(kEnglish);
constexpr uikit::ResourceTables kItalianTables = uikit::MakeResourceTables(kItalian);
constexpr uikit::TextTranslation kTranslations[] = {{QLocale::Italian, &kItalianTables}};

} // namespace

const uikit::CTranslatedTexts& SupportTexts() {
    static const uikit::CTranslatedTexts texts(kEnglishTables, kTranslations);
    return texts;
}

QString SupportString(SupportText id) {
    return SupportTexts().String(static_cast<std::uint32_t>(id));
}

} // namespace pluginsupport
