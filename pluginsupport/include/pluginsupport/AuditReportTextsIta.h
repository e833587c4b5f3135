// The shared audit report's texts in Italian, for the Italian satellites of the plug-ins that
// fill the report (same numbers as AuditReportTexts.h). The file-name part "AuditReport"
// stays as it is, so exported files keep one name whatever the language.
#pragma once

#include "pluginsupport/AuditReportTexts.h"

inline constexpr PantegraStringEntry kAuditReportItalian[] = {
    {kIdsProductName, "PanTegra"},
    {kIdsAuditReportName, "AuditReport"},
    {kIdsReportTemplateMissing, "Il file modello del report manca o \u00e8 danneggiato!"},
    {kIdsAuditDate, "Data audit"},
    {kIdsMachineSerial, "Matricola macchina"},
    {kIdsResetDate, "Data azzeramento"},
    {kIdsCounters, "Contatori"},
    {kIdsPartials, "Parziali"},
    {kIdsTotals, "Totali"},
    {kIdsNotes, "Banconote"},
    {kIdsCoins, "Monete"},
    {kIdsLoadedOnKey, "Caricato sulla chiave"},
    {kIdsDownloadedFromKey, "Scaricato dalla chiave"},
    {kIdsSale, "Vendite"},
    {kIdsNegativeVend, "Vendita negativa"},
    {kIdsOverpay, "Eccedenza"},
    {kIdsSaleFailures, "Vendite fallite"},
    {kIdsBonus, "Bonus"},
    {kIdsDiscountKeys, "Chiavi sconto"},
    {kIdsVipKeys, "Chiavi VIP"},
    {kIdsFreeKeys, "Chiavi gratuite"},
    {kIdsMaintenanceKeys, "Chiavi manutenzione"},
    {kIdsTotalByValues, "Totale per valori"},
    {kIdsTotalByProducts, "Totale per prodotti"},
    {kIdsCash, "Contanti"},
    {kIdsKey, "Chiave"},
    {kIdsSerialNumber, "Matricola"},
    {kIdsBail, "Cauzione :"},
    {kIdsTotalBail, "Totale cauzioni"},
    {kIdsBailKeys, "Chiavi con cauzione"},
    {kIdsBailResetDate, "Data azzeramento cauzioni"},
    {kIdsReportTitle, "Report di audit"},
};
