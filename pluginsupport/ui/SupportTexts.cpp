/*
 * Holds the support library's own user texts in English and Italian and serves them by SupportText
 * id through one translated-text object. Each array pairs an id with a text, and the arrays become
 * resource tables at compile time. English is given as the base tables, and Italian is the one
 * translation keyed by a locale. SupportString is what the dialogs and prompts call: it looks the
 * id up in the object that SupportTexts builds on first use.
 */
#include "pluginsupport_ui/SupportTexts.h"

#include "uikit/translated_texts.h"

namespace pluginsupport {
namespace {

// Turns an enum value into the numeric key that the entries and lookups use. SupportString applies
// the same cast, so a text entered as Id(x) is the one found for x.
constexpr std::uint32_t Id(SupportText id) {
    return static_cast<std::uint32_t>(id);
}

// Both arrays list the same sixteen ids in the same order, and adding a text means adding an entry
// to each. The %1 and %2 markers are filled by QString::arg at the call sites. arg replaces every
// occurrence of a marker, so UnconfirmedOtherUnit, which names %1 twice, shows the same serial
// both times. The filter text goes unchanged into the firmware file dialog's request.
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
    {Id(SupportText::OtherUnitAnswers),
     "A different device has been reconnected!!!\n"
     "It is the device with serial %1; the window's values are for serial %2."},
    {Id(SupportText::ReadOtherUnitQuestion),
     "The window holds changes that were not written to the device.\n"
     "Read this device now? Yes reads it: all changes will be lost! No keeps them, and a "
     "write asks before it sends them to this device."},
    {Id(SupportText::AskWriteToOtherUnit),
     "Warning: the window's values are for another device (serial %1), not for the device "
     "connected now (serial %2): writing them replaces this device's configuration "
     "with them. Proceed ?"},
    {Id(SupportText::OtherUnitOnLine),
     "Nothing was written: the write was for the device with serial %1, and the device "
     "connected now has serial %2."},
    {Id(SupportText::NoUnitOnLine),
     "Nothing was written: the write was for the device with serial %1, and no device answers "
     "on the line now."},
    {Id(SupportText::UnconfirmedOtherUnit),
     "The write for the device with serial %1 was not confirmed, and the device connected now "
     "has serial %2: nothing more was sent. The device with serial %1 may hold part or all of "
     "what was sent."},
    {Id(SupportText::UnconfirmedNoUnit),
     "The write for the device with serial %1 was not confirmed, and no device answers on the "
     "line now: nothing more was sent. The device with serial %1 may hold part or all of what "
     "was sent."},
    {Id(SupportText::CommandOtherUnitOnLine),
     "The command was not carried out: it was for the device with serial %1, and the device "
     "connected now has serial %2."},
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
    {Id(SupportText::OtherUnitAnswers),
     "\u00c8 stato collegato un dispositivo diverso!!!\n"
     "\u00c8 il dispositivo con numero di serie %1; i valori della finestra sono per il numero "
     "di serie %2."},
    {Id(SupportText::ReadOtherUnitQuestion),
     "La finestra contiene modifiche non scritte nel dispositivo.\n"
     "Leggere ora questo dispositivo? S\u00ec lo legge: tutte le modifiche andranno perse! "
     "No le mantiene, e una scrittura chiede prima di inviarle a questo dispositivo."},
    {Id(SupportText::AskWriteToOtherUnit),
     "Attenzione: i valori della finestra sono per un altro dispositivo (numero di "
     "serie %1), non per il dispositivo collegato ora (numero di serie %2): scriverli sostituisce "
     "con essi la configurazione di questo dispositivo. Procedere ?"},
    {Id(SupportText::OtherUnitOnLine),
     "Non \u00e8 stato scritto nulla: la scrittura era per il dispositivo con numero di serie "
     "%1, e il dispositivo collegato ora ha il numero di serie %2."},
    {Id(SupportText::NoUnitOnLine),
     "Non \u00e8 stato scritto nulla: la scrittura era per il dispositivo con numero di serie "
     "%1, e ora nessun dispositivo risponde sulla linea."},
    {Id(SupportText::UnconfirmedOtherUnit),
     "La scrittura per il dispositivo con numero di serie %1 non \u00e8 stata confermata, e il "
     "dispositivo collegato ora ha il numero di serie %2: non \u00e8 stato inviato altro. Il "
     "dispositivo con numero di serie %1 pu\u00f2 contenere in parte o del tutto quanto \u00e8 "
     "stato inviato."},
    {Id(SupportText::UnconfirmedNoUnit),
     "La scrittura per il dispositivo con numero di serie %1 non \u00e8 stata confermata, e ora "
     "nessun dispositivo risponde sulla linea: non \u00e8 stato inviato altro. Il dispositivo "
     "con numero di serie %1 pu\u00f2 contenere in parte o del tutto quanto \u00e8 stato "
     "inviato."},
    {Id(SupportText::CommandOtherUnitOnLine),
     "Il comando non \u00e8 stato eseguito: era per il dispositivo con numero di serie %1, e il "
     "dispositivo collegato ora ha il numero di serie %2."},
};

// Both arrays are constexpr, so the tables are built at compile time and nothing is built at run
// time.
constexpr uikit::ResourceTables kEnglishTables = uikit::MakeResourceTables(kEnglish);
constexpr uikit::ResourceTables kItalianTables = uikit::MakeResourceTables(kItalian);
// Italian is the only locale with a table of its own. The English tables are passed separately as
// the base.
constexpr uikit::TextTranslation kTranslations[] = {{QLocale::Italian, &kItalianTables}};

} // namespace

const uikit::CTranslatedTexts& SupportTexts() {
    // A function-local static is built once, on the first call, with the thread-safe
    // initialisation the language gives such statics. It is therefore never built during another
    // file's static initialisation.
    static const uikit::CTranslatedTexts texts(kEnglishTables, kTranslations);
    return texts;
}

// The lookup uses the same cast to a numeric key as Id().
QString SupportString(SupportText id) {
    return SupportTexts().String(static_cast<std::uint32_t>(id));
}

} // namespace pluginsupport
