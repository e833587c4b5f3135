/*
 * Turns the mode page's values into the mode settings file under the PANTEGRA_MODE root, and
 * applies such a file back to the values. The reader kind decides which group of elements is
 * written and read: a nonzero kind uses the currency exchange elements, zero the legacy change and
 * the parallel mono- and multi-price elements. Whole reader amounts are written as fixed text and
 * read back scaled at 0 decimals, while the base value is written at the currency's decimals and
 * kept as text on reading. CurrencyDecimals is added only when the base value's text cannot show
 * those decimals, and it is read only where present.
 */
#include "files/ModeFile.h"

#include <cstdio>

#include "files/SettingsFile.h"

namespace tolvane {
namespace {

constexpr const char* kModeRoot = "PANTEGRA_MODE";
// Upper limits handed to the reader for 16-bit fields, 8-bit fields and flags; a larger value
// leaves the field as it was and puts the element among the missing ones.
constexpr std::uint32_t kModeFileWord = 0xFFFF;
constexpr std::uint32_t kModeFileByte = 0xFF;
constexpr std::uint32_t kFlag = 1;
constexpr std::int32_t kIntMin = INT32_MIN;
constexpr std::int32_t kIntMax = INT32_MAX;

// The decimals the base value's "%f" text shows once its trailing zeros are dropped.
unsigned ShownDecimals(std::uint32_t units, unsigned decimals) {
    // Drops one decimal for each trailing zero of the units: 150 at 2 decimals becomes 15 at 1
    // decimal, as "1.5" shows one; 125 keeps 2; 0 falls to 0 decimals.
    while (decimals > 0 && units % 10 == 0) {
        units /= 10;
        --decimals;
    }
    return decimals;
}

constexpr const char* kDecimalsElement = "CurrencyDecimals";
constexpr std::uint32_t kMaxFileDecimals = 3;

std::string LineTimeName(int i) {
    char name[32];
    // Names the eight line times ParallelMultiLineTime00 to ParallelMultiLineTime07.
    std::snprintf(name, sizeof name, "%s%02d", "ParallelMultiLineTime", i);
    return name;
}

} // namespace

std::string FormatModeFile(const CModeValues& v, std::uint8_t deviceKind,
                           std::uint16_t currencyPosition) {
    CSettingsFileWriter w(kModeRoot);
    // Records the reader kind so that ApplyModeFile can flag a file saved from the other kind.
    w.AddSigned("is_new", deviceKind != 0 ? 1 : 0);
    w.AddUnsigned("Location", v.locationCode);
    w.AddUnsigned("Machine", v.machineCode);
    w.AddUnsigned("Operator", v.operatorCode);
    w.AddUnsigned("ChangeCodes", v.changeCodes);
    w.AddUnsigned("KeyType", v.operatingMode);
    w.AddUnsigned("Currency", currencyPosition);
    // Max recharge, recharge unit and bail value are whole reader units written as fixed text;
    // only the base value is scaled by the currency's decimals.
    w.AddWholeAsFixed("MaxRecharge", v.maxRecharge);
    w.AddScaledAsFixed("BaseValue", v.baseValue, v.currencyDecimals);
    w.AddWholeAsFixed("RechargeUnit", v.rechargeUnit);
    w.AddUnsigned("MDBAddressIdx", v.mdbAddress);
    w.AddUnsigned("MDBTimeout", v.mdbTimeout);
    w.AddUnsigned("ExeSellingMode", v.exeSellingMode);
    w.AddUnsigned("MDBSellingMode", v.mdbSellingMode);
    w.AddUnsigned("MultiTime", v.multiTime);
    w.AddUnsigned("SellingFailure", v.vendingFailure);
    w.AddUnsigned("EnabledKeysBitmap", v.enabledKeys);
    w.AddUnsigned("PriceManagement", v.priceManagement);
    w.AddUnsigned("PriceError", v.priceError);
    w.AddUnsigned("BailEnable", v.bailEnable);
    w.AddUnsigned("BailMode", v.bailMode);
    w.AddWholeAsFixed("BailValue", v.bailValue);
    w.AddUnsigned("GorlundCompatible", v.gorlundCompatible);
    w.AddUnsigned("SignalEmptyKey", v.signalEmptyKey);
    if (deviceKind != 0) {
        w.AddUnsigned("NewChangeLow", v.factorLow);
        w.AddUnsigned("NewChangeHigh", v.factorHigh);
        // Packs four fields into one word: old currency in bits 0 to 6, convert-all in bit 7, old
        // decimals in bits 8 to 11 and the exponent in bits 12 to 15. Old currency 5, convert-all
        // 1, old decimals 2 and exponent 3 give 0x3285.
        w.AddUnsigned("NewChangeParameters",
                      (v.oldCurrency & 0x7Fu) | (v.convertAllCurrencies & 1u) << 7 |
                          (v.oldCurrencyDecimals & 0xFu) << 8 | (v.factorExponent & 0xFu) << 12);
        w.AddUnsigned("NewChangeEnable", v.conversionEnabled);
    } else {
        w.AddUnsigned("OldChangeType", v.oldChangeType);
        w.AddUnsigned("OldChangeMultiplier", v.oldChangeMultiplier);
        w.AddUnsigned("OldChange", v.oldChange);
        w.AddSigned("ParallelMonoMode", v.monoMode);
        w.AddSigned("ParallelMonoResetType", v.monoResetType);
        w.AddSigned("ParallelMonoEnabling", v.monoEnabling);
        w.AddSigned("ParallelMonoResetLevel", v.monoResetLevel);
        w.AddSigned("ParallelMonoEnableButton", v.monoEnableButton);
        w.AddSigned("ParallelMonoCountDownType", v.monoCountDownType);
        w.AddUnsigned("ParallelMonoTime10ResetDelay", v.monoResetDelay);
        w.AddUnsigned("ParallelMonoTime20Impulseduration", v.monoImpulseDuration);
        w.AddUnsigned("ParallelMonoTime30Timer", v.monoTimer);
        w.AddUnsigned("ParallelMonoMaxCashWithoutKey", v.monoMaxCashWithoutKey);
        w.AddSigned("ParallelMultiButtonLevel", v.multiButtonLevel);
        w.AddSigned("ParallelMultiMode", v.multiMode);
        w.AddSigned("ParallelMultiOutputLevel", v.multiOutputLevel);
        w.AddSigned("ParallelMultiOutputTimer", v.multiOutputTimer);
        w.AddSigned("ParallelMultiResetLevel", v.multiResetLevel);
        w.AddSigned("ParallelMultiResetMode", v.multiResetMode);
        w.AddUnsigned("ParallelMultiResetTime", v.multiResetTime);
        w.AddUnsigned("ParallelMultiUse2DecimalDigits", v.multiUse2Decimals);
        for (int i = 0; i < 8; ++i) {
            w.AddUnsigned(LineTimeName(i), v.multiLineTimes[i]);
        }
    }
    // The amounts above are in units of the page's decimals, which a reader of the file takes
    // from the base value's text: where that text cannot show them, they are named. Every other
    // file keeps the layout older readers of the file know.
    if (ShownDecimals(v.baseValue, v.currencyDecimals) != v.currencyDecimals) {
        // Base value 150 at 2 decimals shows 1 decimal, so CurrencyDecimals 2 is written; 125 at 2
        // decimals writes nothing more.
        w.AddUnsigned(kDecimalsElement, v.currencyDecimals);
    }
    return w.Text();
}

ModeFileResult ApplyModeFile(std::string_view bytes, std::uint8_t deviceKind, CModeValues& v) {
    CSettingsFileReader r;
    r.Parse(bytes);
    ModeFileResult result;

    if (const auto isNew = r.Signed("is_new", kIntMin, kIntMax)) {
        // The file's kind is only compared; the groups read below follow the page's kind, so the
        // page's fields that a file of the other kind lacks keep their values.
        result.incompatibleKind = (*isNew != 0) != (deviceKind != 0);
    }
    // StoreFound writes a field only when the lookup gave a value within its limit; the machine
    // code is limited to 255.
    StoreFound(v.locationCode, r.Unsigned("Location", kModeFileWord));
    StoreFound(v.machineCode, r.Unsigned("Machine", kModeFileByte));
    StoreFound(v.operatorCode, r.Unsigned("Operator", kModeFileWord));
    StoreFound(v.changeCodes, r.Unsigned("ChangeCodes", kFlag));
    if (const auto mode = r.Unsigned("KeyType", kModeFileWord)) {
        // Compared before the assignment, so otherMode tells whether the file's mode replaced a
        // different one.
        result.otherMode = *mode != v.operatingMode;
        v.operatingMode = static_cast<std::uint16_t>(*mode);
    }
    // 65535: no currency was selected, and the page then has none selected either.
    StoreFound(v.currencyIndex, r.Unsigned("Currency", kModeFileWord));
    StoreFound(v.maxRecharge, r.Scaled("MaxRecharge", 0, kModeFileWord));
    // The base value stays a decimal text: its own decimals give the currency's decimals.
    if (const auto base = r.Text("BaseValue")) {
        // Reads the same element again as an amount scaled at 3 decimals up to 100000, only as a
        // check: the number is dropped, the text is kept only when the check succeeds, and the
        // numeric baseValue is not set from the file.
        if (r.Scaled("BaseValue", 3, 100000)) {
            v.baseValueText = *base;
        }
    }
    StoreFound(v.rechargeUnit, r.Scaled("RechargeUnit", 0, kModeFileWord));
    StoreFound(v.mdbAddress, r.Unsigned("MDBAddressIdx", kModeFileWord));
    StoreFound(v.mdbTimeout, r.Unsigned("MDBTimeout", kModeFileByte));
    StoreFound(v.exeSellingMode, r.Unsigned("ExeSellingMode", kFlag));
    StoreFound(v.mdbSellingMode, r.Unsigned("MDBSellingMode", kFlag));
    StoreFound(v.multiTime, r.Unsigned("MultiTime", kModeFileWord));
    StoreFound(v.vendingFailure, r.Unsigned("SellingFailure", kFlag));
    StoreFound(v.enabledKeys, r.Unsigned("EnabledKeysBitmap", kModeFileWord));
    StoreFound(v.priceManagement, r.Unsigned("PriceManagement", 3));
    StoreFound(v.priceError, r.Unsigned("PriceError", kFlag));
    StoreFound(v.bailEnable, r.Unsigned("BailEnable", kFlag));
    StoreFound(v.bailMode, r.Unsigned("BailMode", kFlag));
    StoreFound(v.bailValue, r.Scaled("BailValue", 0, kModeFileWord));
    StoreFound(v.gorlundCompatible, r.Unsigned("GorlundCompatible", kFlag));
    StoreFound(v.signalEmptyKey, r.Unsigned("SignalEmptyKey", kFlag));

    if (deviceKind != 0) {
        StoreFound(v.factorLow, r.Unsigned("NewChangeLow", kModeFileWord));
        StoreFound(v.factorHigh, r.Unsigned("NewChangeHigh", kModeFileWord));
        // Unpacks the word with the same masks and shifts FormatModeFile used: 0x3285 gives old
        // currency 5, convert-all 1, old decimals 2 and exponent 3.
        if (const auto p = r.Unsigned("NewChangeParameters", kModeFileWord)) {
            v.oldCurrency = *p & 0x7F;
            v.convertAllCurrencies = (*p >> 7) & 1;
            v.oldCurrencyDecimals = (*p >> 8) & 0xF;
            v.factorExponent = (*p >> 12) & 0xF;
        }
        StoreFound(v.conversionEnabled, r.Unsigned("NewChangeEnable", kModeFileByte));
    } else {
        StoreFound(v.oldChangeType, r.Unsigned("OldChangeType", kModeFileByte));
        // The limits follow the field widths: the multiplier at most 15 and the change value at
        // most 0xFFFFF, which is 20 bits.
        StoreFound(v.oldChangeMultiplier, r.Unsigned("OldChangeMultiplier", 15));
        StoreFound(v.oldChange, r.Unsigned("OldChange", 0xFFFFF));
        StoreFound(v.monoMode, r.Signed("ParallelMonoMode", kIntMin, kIntMax));
        StoreFound(v.monoResetType, r.Signed("ParallelMonoResetType", kIntMin, kIntMax));
        StoreFound(v.monoEnabling, r.Signed("ParallelMonoEnabling", kIntMin, kIntMax));
        StoreFound(v.monoResetLevel, r.Signed("ParallelMonoResetLevel", kIntMin, kIntMax));
        StoreFound(v.monoEnableButton, r.Signed("ParallelMonoEnableButton", kIntMin, kIntMax));
        StoreFound(v.monoCountDownType, r.Signed("ParallelMonoCountDownType", kIntMin, kIntMax));
        StoreFound(v.monoResetDelay, r.Unsigned("ParallelMonoTime10ResetDelay", kModeFileWord));
        StoreFound(v.monoImpulseDuration,
                   r.Unsigned("ParallelMonoTime20Impulseduration", kModeFileWord));
        StoreFound(v.monoTimer, r.Unsigned("ParallelMonoTime30Timer", kModeFileWord));
        // Looked up once, so the stored value and monoMaxCashLoaded come from the same read.
        const auto cash = r.Unsigned("ParallelMonoMaxCashWithoutKey", kModeFileWord);
        StoreFound(v.monoMaxCashWithoutKey, cash);
        result.monoMaxCashLoaded = cash.has_value();
        StoreFound(v.multiButtonLevel, r.Signed("ParallelMultiButtonLevel", kIntMin, kIntMax));
        StoreFound(v.multiMode, r.Signed("ParallelMultiMode", kIntMin, kIntMax));
        StoreFound(v.multiOutputLevel, r.Signed("ParallelMultiOutputLevel", kIntMin, kIntMax));
        StoreFound(v.multiOutputTimer, r.Signed("ParallelMultiOutputTimer", kIntMin, kIntMax));
        StoreFound(v.multiResetLevel, r.Signed("ParallelMultiResetLevel", kIntMin, kIntMax));
        StoreFound(v.multiResetMode, r.Signed("ParallelMultiResetMode", kIntMin, kIntMax));
        StoreFound(v.multiResetTime, r.Unsigned("ParallelMultiResetTime", kModeFileWord));
        StoreFound(v.multiUse2Decimals, r.Unsigned("ParallelMultiUse2DecimalDigits", kFlag));
        for (int i = 0; i < 8; ++i) {
            StoreFound(v.multiLineTimes[i], r.Unsigned(LineTimeName(i), kModeFileWord));
        }
    }
    // Read with UnsignedIfPresent and a limit of 3, because a file whose base value text shows its
    // decimals carries no such element.
    if (const auto d = r.UnsignedIfPresent(kDecimalsElement, kMaxFileDecimals)) {
        result.savedDecimals = static_cast<std::uint8_t>(*d);
    }
    result.missing = r.Missing();
    return result;
}

} // namespace tolvane
