// Ids of the texts that the Status, Coins and Sorting pages, the T-parameters and parallel key
// dialogs, the status bar and the file choosers show beyond their controls' own captions: labels
// without a control id, grid headings, list entries, messages and file filters.
#pragma once

#include <cstdint>

namespace qv4hd {

// Dialog templates whose controls take their captions from the dialog texts.
inline constexpr std::uint32_t kStatusTemplate = 7002;
inline constexpr std::uint32_t kCoinsTemplate = 7006;
inline constexpr std::uint32_t kParallelKeyTemplate = 7019;
inline constexpr std::uint32_t kTParametersTemplate = 7028;

// Status page.
inline constexpr std::uint32_t kIdsInconsistent = 400;

// Coins page.
inline constexpr std::uint32_t kIdsCoinsCoinHead = 401; // 401..404: the coin grids' headings
inline constexpr std::uint32_t kIdsPriceLabel = 405;
inline constexpr std::uint32_t kIdsPulseLabel = 406;
inline constexpr std::uint32_t kIdsDutyCycleLabel = 407;
inline constexpr std::uint32_t kIdsBonusValueLabel = 408;
inline constexpr std::uint32_t kIdsBonusCreditsLabel = 409;
inline constexpr std::uint32_t kIdsOutputFirst = 410; // 410..415: the output lines
inline constexpr std::uint32_t kIdsCoinIdFilter = 416;
// A field refused at a write: %1 the page, %2 the field, %3 the range message.
inline constexpr std::uint32_t kIdsMoneyRefused = 417;
inline constexpr std::uint32_t kIdsBonusesSwapped = 418;
inline constexpr std::uint32_t kIdsPriceNotBelowBonuses = 419;
inline constexpr std::uint32_t kIdsFieldBaseValue = 420;
inline constexpr std::uint32_t kIdsFieldPrice = 421;
inline constexpr std::uint32_t kIdsFieldBonusLow = 422;
inline constexpr std::uint32_t kIdsFieldBonusHigh = 423;
inline constexpr std::uint32_t kIdsFieldCoin = 424;
inline constexpr std::uint32_t kIdsFieldPulse = 425;
inline constexpr std::uint32_t kIdsFieldBonusLowCredits = 426;
inline constexpr std::uint32_t kIdsFieldBonusHighCredits = 427;
// A coin ID typed with characters the validator cannot hold: %1 those characters.
inline constexpr std::uint32_t kIdsCoinIdCharacters = 428;
// An amount refused: %1 the base value it must be a whole number of, %2..%3 its range.
inline constexpr std::uint32_t kIdsAmountInBaseUnits = 429;

// T-parameters dialog.
inline constexpr std::uint32_t kIdsMinimumAddLabel = 430;
inline constexpr std::uint32_t kIdsTimeLabel = 431;
inline constexpr std::uint32_t kIdsWarningTimeLabel = 432;
inline constexpr std::uint32_t kIdsUnitSeconds = 433;
inline constexpr std::uint32_t kIdsUnitMinutes = 434;
inline constexpr std::uint32_t kIdsValueNotStored = 435;
inline constexpr std::uint32_t kIdsFieldService1Price = 436;
inline constexpr std::uint32_t kIdsFieldService2Price = 437;
inline constexpr std::uint32_t kIdsFieldMinimumAdd = 438;
inline constexpr std::uint32_t kIdsFieldService1Time = 439;
inline constexpr std::uint32_t kIdsFieldService2Time = 440;
inline constexpr std::uint32_t kIdsFieldWarningTime = 441;
inline constexpr std::uint32_t kIdsTimer1Zero = 442;
inline constexpr std::uint32_t kIdsTimer2Zero = 443;

// Sorting page grids.
inline constexpr std::uint32_t kIdsSorterCoinHead = 450;
inline constexpr std::uint32_t kIdsSortHead = 451;
inline constexpr std::uint32_t kIdsExitHead = 452;
inline constexpr std::uint32_t kIdsEnabledRow = 453;
inline constexpr std::uint32_t kIdsCustomHeadFirst = 454; // 454..457: "Ch 5" .. "T (ms)"

// Status bar.
inline constexpr std::uint32_t kIdsPingOk = 460;
inline constexpr std::uint32_t kIdsPingKo = 461;
inline constexpr std::uint32_t kIdsFirmwareUnknown = 462;
inline constexpr std::uint32_t kIdsFirmwarePrefix = 463;

// File choosers.
inline constexpr std::uint32_t kIdsChannelsFilter = 470;
inline constexpr std::uint32_t kIdsNrxFilter = 471;
inline constexpr std::uint32_t kIdsCloneFilter = 472;
inline constexpr std::uint32_t kIdsToleranceFilter = 473;
inline constexpr std::uint32_t kIdsLogFilter = 474;

// Self-check details of the change-giver's credit sensor.
inline constexpr std::uint32_t kIdsAcceptGate = 480;
inline constexpr std::uint32_t kIdsCashBox = 481;
inline constexpr std::uint32_t kIdsTube = 482;

} // namespace qv4hd
