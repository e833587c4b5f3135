// The change-giver window's dialog template and control ids (texts of the plug-in's tables).
#pragma once

#include <cstdint>

namespace cambiora {

inline constexpr std::uint32_t kWindowTemplate = 14001;
inline constexpr int kWindowTab = 14002;
inline constexpr int kWindowAudit = 14005;
inline constexpr int kWindowLoadFrom = 14004;
inline constexpr int kWindowSaveAs = 14003;
inline constexpr int kWindowRead = 14001;
inline constexpr int kWindowWrite = 14000;
inline constexpr int kWindowCancel = 2;

} // namespace cambiora

namespace cambiora {

// The Status page's controls; a label's id is its control's id plus kLabelIdOffset.
inline constexpr int kLabelIdOffset = 100000;
inline constexpr int kStatusSerial = 14005;
inline constexpr int kStatusDescription = 14007;
inline constexpr int kStatusLocation = 14034;
inline constexpr int kStatusAsset = 14009;
inline constexpr int kStatusFirmware = 14011; // 14011, 14012, 14013
inline constexpr int kStatusFactorySerial = 14030;
inline constexpr int kStatusActualSerial = 14032;
inline constexpr int kStatusLanguageGroup = 14016;
inline constexpr int kStatusLanguage = 14017;
inline constexpr int kStatusBaseValueGroup = 14018;
inline constexpr int kStatusScaleFactor = 14019;
inline constexpr int kStatusDecimals = 14021;
inline constexpr int kStatusOptionsGroup = 14014;
inline constexpr int kStatusDantrix = 14015;
inline constexpr int kStatusPriorityGroup = 14025;
inline constexpr int kStatusPriorityLow = 14026;
inline constexpr int kStatusPriorityHigh = 14027;
inline constexpr int kStatusTokensGroup = 14028;
inline constexpr int kStatusTokens = 14029;

} // namespace cambiora

namespace cambiora {

// The Protocols page's controls.
inline constexpr int kProtocolsExecutiveGroup = 14030;
inline constexpr int kProtocolsDisplayPrice = 14031;
inline constexpr int kProtocolsEscrow = 14032;
inline constexpr int kProtocolsOverpayGroup = 14041;
inline constexpr int kProtocolsOverpayHeld = 14042;
inline constexpr int kProtocolsOverpayDelete = 14049;
inline constexpr int kProtocolsMaxCredit = 14040;
inline constexpr int kProtocolsPriceGroup = 14043;
inline constexpr int kProtocolsPrice = 14044;
inline constexpr int kProtocolsVendGroup = 14045;
inline constexpr int kProtocolsVend = 14046;
inline constexpr int kProtocolsMultiDelay = 14048;
inline constexpr int kProtocolsTimeVendLimit = 14051;
inline constexpr int kProtocolsMdbGroup = 14034;
inline constexpr int kProtocolsChangeOptimization = 14033;
inline constexpr int kProtocolsReportLevel = 14035;
inline constexpr int kProtocolsLevelGroup = 14052;
inline constexpr int kProtocolsLevel2 = 14053;
inline constexpr int kProtocolsLevel3 = 14054;
inline constexpr int kProtocolsCurrencyCode = 14056;

} // namespace cambiora

namespace cambiora {

// The Notes/CashLess page's controls.
inline constexpr int kNotesReaderGroup = 14053;
inline constexpr int kNotesTypeGroup = 14054;
inline constexpr int kNotesType = 14055;
inline constexpr int kNotesKeyNeeded = 14056;
inline constexpr int kNotesGridGroup = 14059;
inline constexpr int kNotesGrid = 14060;
inline constexpr int kNotesCashlessGroup = 14063;
inline constexpr int kNotesBonus = 14064;
inline constexpr int kNotesMinCharge = 14042;

} // namespace cambiora

namespace cambiora {

// The Prices page's controls.
inline constexpr int kPricesGridA = 14067;
inline constexpr int kPricesGridB = 14068;
inline constexpr int kPricesLineAGroup = 14069;
inline constexpr int kPricesLineBGroup = 14070;
inline constexpr int kPricesDiscountAGroup = 14071;
inline constexpr int kPricesFixedA = 14072;
inline constexpr int kPricesPercentA = 14073;
inline constexpr int kPricesFixedEditA = 14074;
inline constexpr int kPricesPercentEditA = 14075;
inline constexpr int kPricesApplyA = 14076;
inline constexpr int kPricesPeriodGroup = 14077;
inline constexpr int kPricesDiscountBGroup = 14079;
inline constexpr int kPricesFixedB = 14080;
inline constexpr int kPricesPercentB = 14081;
inline constexpr int kPricesFixedEditB = 14082;
inline constexpr int kPricesPercentEditB = 14083;
inline constexpr int kPricesApplyB = 14084;
inline constexpr int kPricesAllEditA = 14087;
inline constexpr int kPricesSetA = 14088;
inline constexpr int kPricesAllAGroup = 14089;
inline constexpr int kPricesAllEditB = 14090;
inline constexpr int kPricesSetB = 14091;
inline constexpr int kPricesAllBGroup = 14092;
inline constexpr int kPricesEnableLineB = 14093;
inline constexpr int kPricesFromDay = 14095;
inline constexpr int kPricesToMonth = 14096;
inline constexpr int kPricesToDay = 14097;
inline constexpr int kPricesFromMonth = 14098;
inline constexpr int kPricesFromGroup = 14099;
inline constexpr int kPricesToGroup = 14100;
inline constexpr int kPricesPeriod1Group = 14102;
inline constexpr int kPricesPeriod2Group = 14103;
inline constexpr int kPricesPeriod1 = 14104;
inline constexpr int kPricesPeriod2 = 14105;

} // namespace cambiora
