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
    {Id(SupportText::DeviceAnswersAgain), "The device answers again."},
    {Id(SupportText::ReadOverEditsQuestion),
     "The window holds changes that were not written to the device.\n"
     "Read the device again now? Yes reads it again: all changes will be lost! "
     "No keeps them for the next write."},
    {Id(SupportText::MoreChangesNotListed), "and %1 more"},
    {Id(SupportText::ClosingAfterChange), "Please wait..."},
    {Id(SupportText::ChangeNotCarriedOut),
     "The window closed before \"%1\" could be carried out: it was not sent to the device."},
    {Id(SupportText::UnnamedWrite), "Write to the device"},
};

constexpr uikit::StringEntry kItalian[] = {
    {Id(SupportText::FirmwareFileFilter),
     "File firmware cifrati (*.vms)|*.vms|Tutti i file (*.*)|*.*||"},
    {Id(SupportText::FirmwareProgressCaption), "Aggiornamento firmware in corso, ATTENDERE"},
    {Id(SupportText::DeviceAnswersAgain), "Il dispositivo risponde di nuovo."},
    {Id(SupportText::ReadOverEditsQuestion),
     "La finestra contiene modifiche non scritte nel dispositivo.\n"
     "Rileggere ora il dispositivo? S\u00ec lo rilegge: tutte le modifiche andranno perse! "
     "No le mantiene per la prossima scrittura."},
    {Id(SupportText::MoreChangesNotListed), "e altri %1"},
    {Id(SupportText::ClosingAfterChange), "Attendere prego..."},
    {Id(SupportText::ChangeNotCarriedOut),
     "La finestra si \u00e8 chiusa prima che \"%1\" potesse essere eseguito: non \u00e8 stato "
     "inviato al dispositivo."},
    {Id(SupportText::UnnamedWrite), "Scrittura nel dispositivo"},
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
