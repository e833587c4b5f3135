// The host's texts in Italian: a satellite library with the same ids as the built-in tables.
#include "host/command_ids.h"
#include "host/host_resources.h"
#include "host/host_texts.h"

namespace {

using pantegra::HostString;
using namespace pantegra;

// This is the same conversion the host uses: each HostString's numeric value is the key. The two
// tables agree on ids only while both are built against the same enum.
constexpr std::uint32_t Id(HostString id) {
    return static_cast<std::uint32_t>(id);
}

// Italian texts for the ids of the host's built-in string table. When these tables are the ones
// given to SetHostSatelliteTexts, HostText looks here first. It falls back to the built-in table
// id by id, so an id left out here shows in English rather than blank. Lookup is by id, so the
// order of entries differs from the host's without effect. Only a repeated id would matter, and
// there the first copy wins.
constexpr uikit::StringEntry kStrings[] = {
    {kIdsRestartNotice, "Riavviare %1"},
    {Id(HostString::ConnectionTypeError), "Errore nel tipo di connessione per il dispositivo"},
    {Id(HostString::DllPathError), "Errore nel percorso della libreria per il dispositivo"},
    {Id(HostString::DeviceNameError), "Errore nel nome del dispositivo per la sottochiave"},
    {Id(HostString::NotAllLinked),
     "Non tutti i dispositivi registrati sono stati collegati correttamente"},
    {Id(HostString::NoDevicesRegistered), "Nessun dispositivo gestito registrato"},
    {Id(HostString::RegistrationKeyError),
     "Errore nella lettura di HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora Group\\PanTegra\\Registered"},
    {Id(HostString::ConnectionTypeNotSupported),
     "Tipo di connessione non supportato per il dispositivo"},
    {Id(HostString::ExportsMissing), "Errore: alcune funzioni attese non sono esportate dalla "
                                     "libreria registrata per il dispositivo"},
    {Id(HostString::PluginCannotBeLoaded), "Impossibile caricare il dispositivo %1:\n%2"},
    {Id(HostString::LibraryNotAFile), "%1 non \u00e8 un file."},
    {Id(HostString::LibraryIncomplete),
     "%1 \u00e8 incompleto: il file \u00e8 pi\u00f9 corto del dovuto."},
    {Id(HostString::LibraryNotLoadable),
     "%1 \u00e8 danneggiato o non \u00e8 una libreria per questo computer."},
    {Id(HostString::FirmwareUpdateCaption), "Aggiornamento firmware del dispositivo"},
    {Id(HostString::Autodetect), "Rilevamento automatico"},
    {Id(HostString::DeviceOrConnectionMissing),
     "Errore nel recupero del dispositivo o della connessione registrati"},
    {Id(HostString::StartFailed), "Inizializzazione della connessione al dispositivo non riuscita"},
    {Id(HostString::ConnectionInUse), "Connessione gi\u00e0 in uso"},
    {Id(HostString::NoValidConnection),
     "Nessuna connessione valida trovata per il dispositivo specificato"},
    {Id(HostString::NoDeviceOnConnection),
     "Nessun dispositivo trovato sulla connessione specificata"},
    {Id(HostString::NoDeviceAnywhere), "Nessun dispositivo trovato su alcuna connessione"},
    {Id(HostString::FirmwareUpdateFailed), "Aggiornamento firmware non riuscito"},
    {Id(HostString::FirmwareUpdateWarning),
     "Attenzione: il dispositivo potrebbe essere danneggiato in modo permanente.\n"
     "Scollegare qualsiasi dispositivo PRIMA di procedere con l'aggiornamento."},
    {Id(HostString::ConnectNewDeviceCaption), "Collega nuovo dispositivo"},
    {Id(HostString::SelectDevice), "Seleziona dispositivo"},
    {Id(HostString::SelectConnection), "Seleziona connessione"},
    {kIdsDeviceColumn, "Dispositivo"},
    {kIdsVersionColumn, "Versione"},
    {kIdsBuildColumn, "Build"},
    {kIdsStandardToolbar, "Standard"},
    {kIdsCustomize, "Personalizza..."},
    {kIdsAddressNotWeb,
     "L'indirizzo di download non \u00e8 un indirizzo web (http o https) e non \u00e8 stato "
     "aperto:\n%1"},
    {kIdsOpenerFailed, "Impossibile aprire l'indirizzo: nessun programma per aprirlo \u00e8 "
                       "potuto partire (xdg-open, di xdg-utils). Aprirlo in un browser:\n%1"},
    {kIdsUpdateAvailable, "\u00c8 disponibile un aggiornamento per PanTegra, scaricarlo?"},
    {kIdsAppName, "Pantegra"},
    {kIdsUpToDate, "La versione di PanTegra \u00e8 aggiornata!"},
    {kIdsUpdateError,
     "Impossibile verificare gli aggiornamenti, controllare la connessione a Internet"},
    {kIdsWindowsDialog, "&Finestre..."},
    {kIdLanguage, "Scegli una lingua diversa"},
    {kIdFirmwareUpdate, "Aggiorna il firmware di un dispositivo"},
    {kIdsNoHelpInstalled, "Nessuna guida \u00e8 installata per questo programma."},
    {kIdsSplashRelease, " Versione  "},
    {kIdsExitWithoutWindows,
     "Queste finestre non hanno finito di chiudersi in tempo:\n%1\n\nIl programma interrompe "
     "ci\u00f2 che fanno ancora sui loro dispositivi e termina."},
    {kIdsExitWorkNotCompleted, "%1: \"%2\" non \u00e8 stato completato."},
    {kIdsVersionFileAddress, kVersionFileAddress},
    {kIdFileNew, "Collega un nuovo dispositivo e apre la sua finestra"},
    {kIdAppExit, "Chiude l'applicazione"},
    {kIdViewToolbars, "Mostra o nasconde le barre degli strumenti"},
    {kIdViewStatusBar, "Mostra o nasconde la barra di stato"},
    {kIdAppLookWin2000, "Mostra il programma con l'aspetto di Windows 2000"},
    {kIdAppLookOfficeXP, "Mostra il programma con l'aspetto di Office XP"},
    {kIdAppLookWinXP, "Mostra il programma con l'aspetto di Windows XP"},
    {kIdAppLookOffice2003, "Mostra il programma con l'aspetto di Office 2003"},
    {kIdAppLookVS2005, "Mostra il programma con l'aspetto di Visual Studio 2005"},
    {kIdAppLookOffice2007Blue, "Mostra il programma con l'aspetto blu di Office 2007"},
    {kIdAppLookOffice2007Black, "Mostra il programma con l'aspetto nero di Office 2007"},
    {kIdAppLookOffice2007Silver, "Mostra il programma con l'aspetto argento di Office 2007"},
    {kIdAppLookOffice2007Aqua, "Mostra il programma con l'aspetto acqua di Office 2007"},
    {kIdHelpTopics, "Elenca gli argomenti della guida"},
    {kIdHelp, "Mostra la guida per l'attivit\u00e0 o il comando corrente"},
    {kIdContextHelp, "Mostra la guida per pulsanti, menu e finestre su cui si fa clic"},
    {kIdAppAbout, "Mostra informazioni sul programma, numero di versione e copyright"},
    {kIdCheckForUpdates,
     "Verifica se \u00e8 disponibile una versione pi\u00f9 recente del programma"},
};

// Menu and dialog texts under the same container and id pairs as the host's kDialogTexts: the same
// 23 pairs in the same order. Only the strings differ. Entries under kAboutDialog and kWaitDialog
// reuse ids 0 and 1 and the named control ids exactly as the host does, so any pair changed there
// must be changed here too.
constexpr uikit::DialogEntry kDialogTexts[] = {
    {kMainMenu, kIdFileNew, "&Nuovo\tCtrl+N"},
    {kMainMenu, kIdAppExit, "&Esci"},
    {kMainMenu, kIdViewToolbars, "&Barre degli strumenti e finestre ancorate"},
    {kMainMenu, kIdViewStatusBar, "Barra di &stato"},
    {kMainMenu, kIdAppLookWin2000, "Windows &2000"},
    {kMainMenu, kIdAppLookOfficeXP, "Office &XP"},
    {kMainMenu, kIdAppLookWinXP, "&Windows XP"},
    {kMainMenu, kIdAppLookOffice2003, "Office 200&3"},
    {kMainMenu, kIdAppLookVS2005, "Visual Studio.NET 200&5"},
    {kMainMenu, kIdAppLookOffice2007Blue, "Stile &blu"},
    {kMainMenu, kIdAppLookOffice2007Black, "Stile &nero"},
    {kMainMenu, kIdAppLookOffice2007Silver, "Stile &argento"},
    {kMainMenu, kIdAppLookOffice2007Aqua, "Stile a&cqua"},
    {kMainMenu, kIdLanguage, "Lingua"},
    {kMainMenu, kIdFirmwareUpdate, "Aggiornamento firmware"},
    {kMainMenu, kIdHelpTopics, "&Guida in linea"},
    {kMainMenu, kIdAppAbout, "&Informazioni su Pantegra..."},
    {kMainMenu, kIdCheckForUpdates, "Verifica &aggiornamenti"},
    {kAboutDialog, 0, "Informazioni su Pantegra"},
    {kAboutDialog, 1, "OK"},
    {kAboutDialog, kAboutLinkId, "Velmora Group"},
    {kWaitDialog, 0, "Attendere prego..."},
    {kWaitDialog, kWaitTextId, "ricerca di porte e protocolli in corso..."},
};

// Keyed texts under the same 37 dotted keys, in the same order, as the host's kKeyed.
// customize.default keeps its %1 slot so the caller's number still lands in the translated name.
constexpr uikit::KeyedEntry kKeyed[] = {
    {"menu.file", "&File"},
    {"menu.view", "&Visualizza"},
    {"menu.applook", "&Aspetto applicazione"},
    {"menu.office2007", "Office 200&7"},
    {"menu.tools", "Strumenti"},
    {"menu.window", "&Finestra"},
    {"menu.help", "&Guida"},
    {"tip.new", "Nuovo"},
    {"tip.about", "Informazioni"},
    {"tip.contexthelp", "Guida"},
    {"status.ready", "Pronto"},
    {"prompt.customize", "Personalizza le barre degli strumenti"},
    {"prompt.windows", "Gestisce le finestre aperte"},
    {"prompt.applook", "Cambia l'aspetto del programma"},
    {"prompt.office2007", "Mostra il programma con un aspetto di Office 2007"},
    {"prompt.window", "Attiva questa finestra"},
    {"prompt.language", "Usa questa lingua dal prossimo avvio"},
    {"prompt.toolbar", "Mostra o nasconde questa barra degli strumenti"},
    {"status.caps", "MAIUSC"},
    {"status.num", "NUM"},
    {"status.scroll", "SCORR"},
    {"about.product", "PanTegra, versione"},
    {"about.legal", "Copyright (C) 2026 Velmora Group"},
    {"about.devices", "Dispositivi registrati"},
    {"windows.caption", "Finestre"},
    {"windows.activate", "&Attiva"},
    {"windows.close", "&Chiudi finestre"},
    {"customize.caption", "Personalizza"},
    {"customize.toolbars", "Barre degli strumenti:"},
    {"customize.commands", "Comandi:"},
    {"customize.new", "&Nuova..."},
    {"customize.rename", "&Rinomina..."},
    {"customize.delete", "&Elimina"},
    {"customize.add", "&Aggiungi alla barra"},
    {"customize.close", "Chiudi"},
    {"customize.name", "Nome della barra:"},
    {"customize.default", "Personalizzata %1"},
};

// Built at compile time from the three arrays, exactly as the host builds its own. The same
// PantegraResourceTables layout, and so the same Find, serves both tables.
constexpr PantegraResourceTables kTables =
    uikit::MakeResourceTables(kStrings, kDialogTexts, kKeyed);

} // namespace

// kTables is handed to PANTEGRA_SATELLITE_EXPORT. That is its only use in this file, and
// everything else here sits in the unnamed namespace, out of reach from other files.
PANTEGRA_SATELLITE_EXPORT(kTables)
