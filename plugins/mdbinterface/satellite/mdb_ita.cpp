// The MDB-interface plug-in's texts in Italian: a satellite with the same ids as the built-in
// tables.
#include "platform/resource_tables.h"
#include "ui/MdbTexts.h"

namespace {

using namespace tq3mdb;

constexpr uikit::StringEntry kStrings[] = {
    {kIdsError, "Errore!"},
    {kIdsPaneDevice, "TQ3-MDB @ COM255"},
    {kIdsPaneRevision, "FW: XYZ"},
    {kIdsPaneBlank, " "},
    {kIdsPanePing, "Ping: KO!!"},
    {kIdsCoin, "N."},
    {kIdsValue, "Valore"},
    {kIdsErrorConnecting, "Errore di connessione al dispositivo"},
    {kIdsBaseValueIncorrect, "Valore base non corretto!"},
    {kIdsCurrencyIncorrect,
     "Codice valuta non corretto! Deve essere compreso tra 0x0 e 0xFFFF (0 e 65535)."},
    {kIdsErrorWriting, "Errore nella scrittura della configurazione!"},
    {kIdsErrorReading, "Errore nella lettura della configurazione!"},
    {kIdsErrorCreatingFile, "Errore nella creazione del file"},
    {kIdsErrorOpeningFile, "Errore nell'apertura del file"},
    {kIdsErrorReadingFile, "Errore nella lettura dal file"},
    {kIdsNoFirmwareUpdate, "Questo dispositivo non supporta l'aggiornamento del firmware"},
    {kIdsPingOk, "Ping OK"},
    {kIdsPingKo, "Ping KO!!"},
    {kIdsRevision, "Rev. "},
    {kIdsCaption, "Interfaccia TQ3/MDB"},
    {kIdsBlockOutOfRange, "La configurazione contiene valori che l'interfaccia non conosce:\n\n%1\n"
                          "Sono mostrati per quanto possibile; correggerli prima di scrivere."},
    {kIdsBlockNotWritable, "La configurazione non pu\u00f2 essere scritta:\n\n%1"},
    {kIdsRangeMode, "Modalit\u00e0: deve essere Parallela (0) o Binaria (1), \u00e8 %1"},
    {kIdsRangeBase, "Valore base: il fattore di scala deve essere compreso tra 1 e 255, \u00e8 0"},
    {kIdsRangeCoin, "Moneta %1: il valore deve essere compreso tra 0 e 254 unit\u00e0 (255 per un "
                    "gettone), \u00e8 %2"},
    {kIdsRangeDecimals,
     "Valore base: le cifre decimali devono essere comprese tra 0 e %1, sono %2"},
    {kIdsCoinValueTooLarge, "Moneta %1: inserire un valore tra %2 e %3, oppure T per un gettone."},
    {kIdsCoinValuesChange, "L'interfaccia memorizza i valori delle monete in unit\u00e0 intere del "
                           "valore base %1.\nQuesti valori delle monete non mantengono il loro "
                           "valore:\n\n%2\n\n%3"},
    {kIdsCoinValueChanged, "Moneta %1: %2 diventa %3"},
    {kIdsWriteChanged, "Scrivere con questi valori?"},
    {kIdsSaveChanged, "Salvare con questi valori?"},
    {kIdsNotWrittenPageChanged, "Non è stato scritto nulla: la pagina è cambiata mentre la "
                                "domanda era aperta. Ricontrollarla, poi scrivere."},
    {kIdsNotSavedPageChanged, "Non è stato salvato nulla: la pagina è cambiata mentre la domanda "
                              "era aperta. Ricontrollarla, poi salvare."},
    {kIdsConfigurationWritten, "La configurazione \u00e8 stata scritta nell'interfaccia."},
    {kIdsFileFilter, "File TQ3 (*.tq3)|*.tq3|Tutti i file (*.*)|*.*||"},
};

// Gives each control its text, keyed by dialog and control id. Control id 0 of kMainDialog carries
// the same text as kIdsCaption. The kHexMenu entries are the currency edit's context menu, one for
// each command id. An "&" marks the letter that follows it as the item's access key, so each menu
// text should keep one.
constexpr uikit::DialogEntry kDialogTexts[] = {
    {kMainDialog, 0, "Interfaccia TQ3/MDB"},
    {kMainDialog, kIdSerialGroup, "Numero di serie"},
    {kMainDialog, kIdModeGroup, "Modalit\u00e0"},
    {kMainDialog, kIdParallel, "Parallela"},
    {kMainDialog, kIdBinary, "Binaria"},
    {kMainDialog, kIdBaseGroup, "Valore base"},
    {kMainDialog, kIdCurrencyGroup, "Valuta (ISO 4217)"},
    {kMainDialog, kIdCurrencyHint, "(inserire come 0x...)"},
    {kMainDialog, kIdCoinGroup, "Valori monete"},
    {kMainDialog, kIdSave, "Salva"},
    {kMainDialog, kIdLoad, "Carica"},
    {kMainDialog, kIdDefaults, "Predefiniti"},
    {kMainDialog, kIdReRead, "Rileggi"},
    {kMainDialog, kIdWrite, "Scrivi"},
    {kMainDialog, kIdCancel, "Annulla"},
    {kHexMenu, kCmdUndo, "&Annulla"},
    {kHexMenu, kCmdCut, "&Taglia"},
    {kHexMenu, kCmdCopy, "&Copia"},
    {kHexMenu, kCmdPaste, "&Incolla"},
    {kHexMenu, kCmdDelete, "&Elimina"},
    {kHexMenu, kCmdSelectAll, "Seleziona t&utto"},
    {kHexMenu, kCmdConvert, "Con&verti"},
};

// Both arrays are combined at compile time into the single table object the satellite provides.
constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, kDialogTexts);

} // namespace

// Exports kTables. The two arrays sit in an anonymous namespace, so this export is the only way
// they are reached.
PANTEGRA_SATELLITE_EXPORT(kTables)
