// The data-key plug-in's texts in Italian: a satellite with the same ids as the built-in tables.
#include "files/ReportTexts.h"
#include "platform/resource_tables.h"
#include "pluginsupport/AuditReportTextsIta.h"
#include "ui/TallivonTexts.h"

namespace {

using namespace tallivon;

// Each entry pairs a string id with its Italian text, and the compiler joins adjacent literals
// into one text. The markers %1 to %3 are numbered, and kIdsKeyLeftDuringWrite uses %2 twice, both
// for the key that left and for the one that may have run the command, so a translation keeps each
// marker's number even where the word order moves it. Accented letters are universal character
// names, which the compiler encodes in its execution character set. The dump filter keeps its
// description|pattern form, ending in two pipes.
constexpr uikit::StringEntry kStrings[] = {
    {kIdsCaption, "Tallivon"},
    {kIdsPaneType, "Tipo"},
    {kIdsPaneDate, "Data"},
    {kIdsPaneConnection, "Stato connessione"},
    {kIdsPortPane, "Tallivon @ COM%1"},
    {kIdsDatePane, "Data: %1/%2/%3"},
    {kIdsPingOk, "Ping: OK"},
    {kIdsPingKo, "Ping: KO!!!"},
    {kIdsGridDate, "Data"},
    {kIdsGridMachineSerial, "Matricola macchina"},
    {kIdsGridSerial, "Matricola"},
    {kIdsRegistryDefaults,
     "Impossibile caricare alcuni valori dal registro, assegnati i valori predefiniti"},
    {kIdsCannotOpenPort, "Impossibile aprire la porta seriale"},
    {kIdsNoFirmwareUpdate, "Il firmware della Tallivon non pu\u00f2 essere aggiornato!"},
    {kIdsErrorReading, "Errore nella lettura dal dispositivo!"},
    {kIdsNoAuditData, "Nessun dato di audit disponibile"},
    {kIdsDownloadFailed, "Scaricamento non riuscito!"},
    {kIdsSettingsChanged, "Impostazioni della Tallivon modificate"},
    {kIdsSettingsNotChanged, "Impossibile scrivere le impostazioni della Tallivon!"},
    {kIdsSettingsNotConfirmed, "La chiave non ha confermato le impostazioni della Tallivon: "
                               "potrebbero essere state scritte comunque."},
    {kIdsEraseQuestion, "Attenzione: questo comando canceller\u00e0 TUTTI i dati di audit raccolti "
                        "sulla chiave e non salvati sul PC. Continuare?"},
    {kIdsEraseFailed, "I dati di audit non sono stati cancellati: la chiave non ha confermato il "
                      "comando. Verificare che sia inserita e riprovare."},
    {kIdsSelectAudit, "Selezionare un report di audit da esportare"},
    {kIdsEvaGenerated, "File EVA-DTS generato. Ricordarsi di cancellare tutti i dati di audit "
                       "prima di raccoglierne altri."},
    {kIdsEvaNotWritten, "Impossibile scrivere il file EVA-DTS:\n\n%1"},
    {kIdsDownloading, "Scaricamento dei dati di audit in corso, attendere"},
    {kIdsParsing, "Analisi dei dati di audit in corso, attendere"},
    {kIdsCorruptBlocks,
     "Trovati blocchi di audit danneggiati: i dati grezzi verranno salvati su disco"},
    {kIdsSaveFileAs, "Salva file con nome..."},
    {kIdsDumpNotWritten, "Impossibile scrivere i dati grezzi:\n\n%1"},
    {kIdsSelectDirectory, "Seleziona cartella"},
    {kIdsSelectDirectoryText, "Selezionare la cartella in cui salvare i file"},
    {kIdsFolderInvalid, "La cartella:\n\n%1\n\nnon \u00e8 valida. Inserirla di nuovo."},
    {kIdsFolderNotCreated,
     "La cartella:\n\n%1\n\nnon pu\u00f2 essere creata. Verificare il percorso."},
    {kIdsFolderMissing, "La cartella:\n\n%1\n\nnon esiste. Crearla?"},
    {kIdsReportNotWritten, "Impossibile scrivere il report:\n\n%1"},
    {kIdsKeyNotAnswering, "La chiave non risponde: nessun dato di audit letto. Verificare che "
                          "sia inserita e riprovare."},
    {kIdsErased, "I dati di audit della chiave sono stati cancellati."},
    {kIdsEraseNotConfirmed, "La chiave non ha confermato la cancellazione: i dati di audit "
                            "potrebbero essere stati cancellati. Scaricare i dati di audit per "
                            "verificare."},
    {kIdsDumpFilter, "Dump Tallivon (*.dmp)|*.dmp||"},
    {kIdsOtherKeyNotWritten,
     "%1 non eseguito: la chiave %2, richiesta, non \u00e8 nel lettore; al suo posto c'\u00e8 la "
     "chiave %3.\nNon \u00e8 stato scritto nulla su nessuna chiave."},
    {kIdsOtherKeyNotRead,
     "%1 non eseguito: la chiave %2, richiesta, non \u00e8 nel lettore; al suo posto c'\u00e8 la "
     "chiave %3.\nNessun dato di audit letto."},
    {kIdsNoKeyNotWritten, "%1 non eseguito: la chiave non risponde, non \u00e8 stato scritto "
                          "nulla. Verificare che la chiave %2 sia inserita e riprovare."},
    {kIdsKeyLeftDuringWrite,
     "%1: la chiave %2 \u00e8 uscita dal lettore durante il comando e ora c'\u00e8 la chiave "
     "%3.\nLa chiave %2 potrebbe aver eseguito il comando o no; sulla chiave %3 non \u00e8 stato "
     "scritto nulla."},
    {kIdsKeyLeftDuringDownload,
     "%1: la chiave %2 \u00e8 uscita dal lettore durante lo scaricamento: nessun dato di audit "
     "mostrato. Reinserirla e riprovare."},
    {kIdsAuditDataOfKey, "Dati di audit della chiave %1"},
    {kIdsEvaSomeNotWritten, "%1 dei %2 audit non sono stati esportati: non \u00e8 stato "
                            "possibile scriverne i file EVA-DTS:\n\n%3\n\nNon cancellare i "
                            "dati di audit dalla chiave prima di aver esportato ogni audit."},
    {kIdsNotAvailable, "N.D."},
    {kIdsOperator, "Operatore"},
    {kIdsMemoryAllocationError, "Errore di allocazione della memoria!"},
};

// Each entry names a dialog, one of its controls and the Italian text for that control. The
// configuration and path dialogs name their OK and cancel buttons by the plain numbers 1 and 2,
// where the main dialog uses kIdOk and kIdCancel, so renumbering those constants does not move
// these four entries. The path dialog gets only those two texts, and the grid's entry keeps its
// untranslated name.
constexpr uikit::DialogEntry kDialogTexts[] = {
    {kMainDialog, 0, "Tallivon"},
    {kMainDialog, kIdSerialGroup, "Operatore / Matricola:"},
    {kMainDialog, kIdOperatorGroup, "Codice operatore:"},
    {kMainDialog, kIdKeyCodeGroup, "Codice chiave:"},
    {kMainDialog, kIdWriteSettings, "Scrivi impostazioni"},
    {kMainDialog, kIdAuditGroup, "Dati di audit"},
    {kMainDialog, kIdDownloadAudit, "Scarica audit"},
    {kMainDialog, kIdResetKey, "Azzera chiave"},
    {kMainDialog, kIdExportAudit, "Esporta audit"},
    {kMainDialog, kIdExportAll, "Esporta tutto"},
    {kMainDialog, kIdAuditGrid, "AuditGrid"},
    {kMainDialog, kIdOk, "OK"},
    {kMainDialog, kIdCancel, "Annulla"},
    {kMainDialog, kIdConfiguration, "Configurazione"},
    {kCfgDialog, 0, "Configurazione"},
    {kCfgDialog, kIdMaskCodes, "Maschera i codici"},
    {kCfgDialog, kIdProductionSupport, "Supporto produzione"},
    {kCfgDialog, kIdExtendedEva, "Usa file EVA-DTS esteso"},
    {kCfgDialog, kIdDownloadGroup, "Cartella predefinita per lo scaricamento EVA-DTS"},
    {kCfgDialog, kIdBrowse, "..."},
    {kCfgDialog, 1, "OK"},
    {kCfgDialog, 2, "Annulla"},
    {kPathDialog, 1, "OK"},
    {kPathDialog, 2, "Annulla"},
};

// Appends the audit report's Italian table to this one, so one string table serves both the window
// and the report. Being constexpr, the join is done at compile time.
constexpr auto kAllStrings = uikit::JoinStrings(kStrings, kAuditReportItalian);

// Bundles the joined strings and the dialog texts into the single table object the satellite
// exposes, also at compile time.
constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kAllStrings, kDialogTexts);

} // namespace

// Exports kTables as this satellite's resource tables. Nothing else in the file can be reached
// from outside, because everything above sits in an unnamed namespace.
PANTEGRA_SATELLITE_EXPORT(kTables)
