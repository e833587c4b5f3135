/*
 * Builds the change-giver plug-in's text tables once and serves every string from them.
 * KGResourceTables joins the plug-in's built-in texts with the kDialogTexts entries into one
 * PantegraResourceTables. KGResources wraps those tables in a CResourceModule, and Text and
 * ResourceLookup both answer through that module. Each of the three objects is a function-local
 * static, so it is made on first call and shared for the rest of the run. Pages call
 * KGResources().ApplyDialogTexts with their template number to put these texts on their controls.
 */
#include "ui/KGResources.h"

#include "ui/KGTextIds.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

// Each entry is a template number, a control id and its text. The window's own texts sit under
// kWindowTemplate, and each page's texts under its own template number: the notes page applies
// 14005 and the prices page 14006. A label is keyed by its control's id plus kLabelIdOffset,
// matching ControlLabel. The same id can appear under two templates, as 14053 does for the reader
// group and Level 2, because an entry is told apart by the pair of template and id.
constexpr uikit::DialogEntry kDialogTexts[] = {
    {kWindowTemplate, 0, "Changegiver"},
    {kWindowTemplate, kWindowAudit, "Audit"},
    {kWindowTemplate, kWindowLoadFrom, "Load from..."},
    {kWindowTemplate, kWindowSaveAs, "Save as..."},
    {kWindowTemplate, kWindowRead, "Read from KG6HD"},
    {kWindowTemplate, kWindowWrite, "Write to KG6HD"},
    {kWindowTemplate, kWindowCancel, "Cancel"},
    {14003, kLabelIdOffset + kStatusSerial, "Serial number : "},
    {14003, kLabelIdOffset + kStatusDescription, "Description : "},
    {14003, kLabelIdOffset + kStatusLocation, "Location : "},
    {14003, kLabelIdOffset + kStatusAsset, "Asset number : "},
    {14003, kLabelIdOffset + kStatusFirmware, "Firmware : "},
    {14003, kLabelIdOffset + kStatusFactorySerial, "Factory validator serial : "},
    {14003, kLabelIdOffset + kStatusActualSerial, "Actual validator serial : "},
    {14003, kStatusLanguageGroup, "Language"},
    {14003, kStatusBaseValueGroup, "Base Value:"},
    {14003, kLabelIdOffset + kStatusScaleFactor, "Scale factor : "},
    {14003, kLabelIdOffset + kStatusDecimals, "Decimals : "},
    {14003, kStatusOptionsGroup, "Options"},
    {14003, kStatusDantrix, "Dantrix"},
    {14003, kStatusPriorityGroup, "Payout priority"},
    {14003, kStatusPriorityLow, "Low value coins"},
    {14003, kStatusPriorityHigh, "High value coins"},
    {14003, kStatusTokensGroup, "Tokens - to be tuned in coin validator"},
    {14004, kProtocolsExecutiveGroup, "Executive"},
    {14004, kProtocolsDisplayPrice, "Display Price"},
    {14004, kProtocolsEscrow, "Escrow"},
    {14004, kProtocolsOverpayGroup, "Overpay"},
    {14004, kProtocolsOverpayHeld, "Held"},
    {14004, kProtocolsOverpayDelete, "Delete"},
    {14004, kLabelIdOffset + kProtocolsMaxCredit, "Max Credit : "},
    {14004, kProtocolsPriceGroup, "Price"},
    {14004, kProtocolsVendGroup, "Vend"},
    {14004, kLabelIdOffset + kProtocolsMultiDelay, "Multi Delay : "},
    {14004, kLabelIdOffset + kProtocolsTimeVendLimit, "Time Vend Limit (s): "},
    {14004, kProtocolsMdbGroup, "MDB"},
    {14004, kProtocolsChangeOptimization, "Change Optimization"},
    {14004, kProtocolsReportLevel, "Report Level"},
    {14004, kProtocolsLevelGroup, "Level"},
    {14004, kProtocolsLevel2, "Level 2"},
    {14004, kProtocolsLevel3, "Level 3"},
    {14004, kLabelIdOffset + kProtocolsCurrencyCode, "Currency Code : "},
    {14005, kNotesReaderGroup, "Note Reader"},
    {14005, kNotesTypeGroup, "Type"},
    {14005, kNotesKeyNeeded, "Key needed to enable"},
    {14005, kNotesGridGroup, "Static"},
    {14005, kNotesCashlessGroup, "Cashless"},
    {14005, kLabelIdOffset + kNotesBonus, "Bonus Amount : "},
    {14005, kLabelIdOffset + kNotesMinCharge, "Min Charge : "},
    {14006, kPricesLineAGroup, "Line A"},
    {14006, kPricesLineBGroup, "Line B"},
    {14006, kPricesDiscountAGroup, "Discount"},
    {14006, kPricesDiscountBGroup, "Discount"},
    {14006, kPricesFixedA, "Fixed"},
    {14006, kPricesFixedB, "Fixed"},
    {14006, kPricesPercentA, "%"},
    {14006, kPricesPercentB, "%"},
    {14006, kPricesApplyA, "Apply"},
    {14006, kPricesApplyB, "Apply"},
    {14006, kPricesPeriodGroup, "Period"},
    {14006, kPricesFromGroup, "From"},
    {14006, kPricesToGroup, "To"},
    {14006, kLabelIdOffset + kPricesFromDay, "Day"},
    {14006, kLabelIdOffset + kPricesFromMonth, "Month"},
    {14006, kLabelIdOffset + kPricesToDay, "Day"},
    {14006, kLabelIdOffset + kPricesToMonth, "Month"},
    {14006, kPricesAllAGroup, "All prices"},
    {14006, kPricesAllBGroup, "All prices"},
    {14006, kPricesSetA, "Set"},
    {14006, kPricesSetB, "Set"},
    {14006, kPricesPeriod1Group, "Period 1"},
    {14006, kPricesPeriod2Group, "Period 2"},
    {14006, kPricesEnableLineB, "Enable Line B"},
};

} // namespace

// The tables are built on the first call only; later calls return the same object. Since C++11 the
// initialisation of a local static is thread-safe.
const PantegraResourceTables& KGResourceTables() {
    static const PantegraResourceTables tables =
        uikit::MakeResourceTables(BuiltInTexts(), kDialogTexts);
    return tables;
}

// The module lives until the program ends, so the returned reference stays valid. Its first call
// also builds KGResourceTables if nothing has built them yet.
uikit::CResourceModule& KGResources() {
    static uikit::CResourceModule resources(KGResourceTables());
    return resources;
}

// Answers through the shared module rather than the built-in tables, so a satellite's text wins
// once one is set.
QString Text(std::uint32_t id) {
    return KGResources().String(id);
}

// The lambda captures nothing and calls KGResources at each look-up, so the core sees the module's
// current texts rather than a copy taken now. Each answer is converted with toStdString, which
// yields UTF-8.
TextLookup ResourceLookup() {
    return [](std::uint32_t id) { return KGResources().String(id).toStdString(); };
}

} // namespace cambiora
