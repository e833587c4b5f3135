// A protocol manager that runs every mode-, price- and validator-page operation on the real manager
// (and so over the serial line to a simulator) and records its name, so a test can compare the
// model's operation list with the reader's transcript of the same run.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/ProtocolManager.h"

namespace mode_test {

// Recording<Manager> derives from Manager and overrides each listed operation. Each override
// appends the operation's name to calls_ and then forwards the same arguments to Manager's own
// version, returning its int result unchanged. The name is stored before the forwarded call runs,
// so an operation that fails still appears in the list. Because every wrapper is marked override,
// Manager must declare each of these operations as virtual with a matching signature, or this
// class does not compile.
template <class Manager> class Recording : public Manager {
public:
    // Returns a copy of the list taken under the mutex, so a test can read it while another thread
    // is still recording. Records made after the call do not show up in the returned vector.
    std::vector<std::string> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Empties only the recorded names, so a test can compare one stretch of a run at a time;
    // nothing in the wrapped Manager is reset.
    void ClearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

// Takes the operation name, its parameter list in parentheses and its argument list in
// parentheses. The argument list must name the parameters in the same order, because it is passed
// to Manager unchanged. #name turns the identifier itself into the recorded string, so
// "ReadCurrency" is stored for ReadCurrency. The int return type is fixed here, so only
// int-returning operations can be wrapped. The #undef after the list keeps the macro out of any
// file that includes this header.
#define MODE_OP(name, params, args)                                                                \
    int name params override {                                                                     \
        Record(#name);                                                                             \
        return Manager::name args;                                                                 \
    }
    // These are the mode page's operations. Reads hand the caller's output pointers straight to
    // Manager, and writes hand over the values. Only names are kept, never arguments, so two
    // writes with different values record the same entry.
    MODE_OP(ReadIdentification,
            (std::uint32_t * a, std::uint16_t* b, std::uint16_t* c, std::uint16_t* d,
             std::uint32_t* e),
            (a, b, c, d, e))
    MODE_OP(WriteIdentification,
            (std::uint32_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, std::uint32_t e),
            (a, b, c, d, e))
    MODE_OP(ReadChangeCodes,
            (std::uint16_t * a, std::uint16_t* b, std::uint32_t* c, std::uint32_t* d), (a, b, c, d))
    MODE_OP(WriteChangeCodes, (std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint32_t d),
            (a, b, c, d))
    MODE_OP(ReadCurrency, (std::uint16_t * a), (a))
    MODE_OP(WriteCurrency, (std::uint16_t a), (a))
    MODE_OP(ReadOperatingMode, (std::uint16_t * a), (a))
    MODE_OP(WriteOperatingMode, (std::uint16_t a), (a))
    MODE_OP(ReadMaxRechargeAndBaseValue, (double* a, double* b), (a, b))
    MODE_OP(WriteMaxRechargeAndBaseValue, (std::uint16_t a, std::uint16_t b), (a, b))
    MODE_OP(ReadEnabledKeys, (std::uint16_t * a), (a))
    MODE_OP(WriteEnabledKeys, (std::uint16_t a), (a))
    MODE_OP(ReadRechargeUnit, (double* a), (a))
    MODE_OP(WriteRechargeUnit, (double a), (a))
    MODE_OP(ReadBailSettings, (std::uint32_t * a, std::uint8_t* b, std::uint16_t* c), (a, b, c))
    MODE_OP(WriteBailSettings, (std::uint32_t a, std::uint8_t b, std::uint16_t c), (a, b, c))
    MODE_OP(ReadVendingMode, (std::uint32_t * a, std::uint16_t* b), (a, b))
    MODE_OP(WriteVendingMode, (std::uint32_t a, std::uint16_t b), (a, b))
    MODE_OP(ReadMdbAddressAndTimeout, (std::uint16_t * a, std::uint32_t* b), (a, b))
    MODE_OP(WriteMdbAddressAndTimeout, (std::uint16_t a, std::uint8_t b), (a, b))
    MODE_OP(ReadVendingFailure, (std::uint32_t * a), (a))
    MODE_OP(WriteVendingFailure, (std::uint32_t a), (a))
    MODE_OP(ReadPriceManagement, (std::uint32_t * a, std::uint32_t* b), (a, b))
    MODE_OP(WritePriceManagement, (std::uint32_t a, std::uint32_t b), (a, b))
    MODE_OP(ReadMdbSellingMode, (std::uint32_t * a), (a))
    MODE_OP(WriteMdbSellingMode, (std::uint32_t a), (a))
    MODE_OP(ReadChangeSettings,
            (std::uint32_t * a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d), (a, b, c, d))
    MODE_OP(WriteChangeSettings,
            (const std::uint32_t* a, const std::uint32_t* b, const std::uint32_t* c,
             const std::uint32_t* d),
            (a, b, c, d))
    MODE_OP(ReadSignalEmptyKey, (std::uint32_t * a), (a))
    MODE_OP(WriteSignalEmptyKey, (std::uint32_t a), (a))
    MODE_OP(ReadGorlundCompatible, (std::uint32_t * a), (a))
    MODE_OP(WriteGorlundCompatible, (std::uint32_t a), (a))
    MODE_OP(ReadIsoCurrencyCode, (std::uint32_t * a), (a))
    MODE_OP(WriteIsoCurrencyCode, (std::uint32_t a), (a))
    MODE_OP(WriteDecimalsAndBaseValue, (std::uint8_t a, double b), (a, b))
    MODE_OP(ReadParallelMonoSettings,
            (std::uint32_t * a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
             std::uint32_t* e, std::uint32_t* f, std::uint16_t* g, std::uint16_t* h,
             std::uint16_t* i),
            (a, b, c, d, e, f, g, h, i))
    MODE_OP(WriteParallelMonoSettings,
            (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e,
             std::uint32_t f, std::uint16_t g, std::uint16_t h, std::uint16_t i),
            (a, b, c, d, e, f, g, h, i))
    MODE_OP(ReadParallelMonoMaxCash, (std::uint16_t * a), (a))
    MODE_OP(WriteParallelMonoMaxCash, (std::uint16_t a), (a))
    MODE_OP(ReadParallelMonoOptions, (std::uint32_t * a, std::uint32_t* b, std::uint32_t* c),
            (a, b, c))
    MODE_OP(WriteParallelMonoOptions, (std::uint32_t a, std::uint32_t b, std::uint32_t c),
            (a, b, c))
    MODE_OP(ReadParallelMultiSettings,
            (std::uint32_t * a, std::uint16_t* b, std::uint32_t* c, std::uint32_t* d,
             std::uint32_t* e, std::uint32_t* f, std::uint32_t* g, std::uint16_t* h),
            (a, b, c, d, e, f, g, h))
    MODE_OP(WriteParallelMultiSettings,
            (std::uint32_t a, std::uint16_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e,
             std::uint32_t f, std::uint32_t g, const std::uint16_t* h),
            (a, b, c, d, e, f, g, h))
    MODE_OP(ReadCashBoxInputLevels, (std::uint8_t * a), (a))
    MODE_OP(WriteCashBoxInputLevels, (std::uint8_t a), (a))
    MODE_OP(ReadCashBoxSettings, (std::uint16_t * a, std::uint32_t* b, std::uint16_t* c), (a, b, c))
    MODE_OP(WriteCashBoxSettings, (std::uint16_t a, std::uint32_t b, std::uint16_t c), (a, b, c))
    // The price page's operations.
    MODE_OP(ReadDiscountKeyDiscount, (std::uint32_t * a, std::uint32_t* b, std::uint16_t* c),
            (a, b, c))
    MODE_OP(WriteDiscountKeyDiscount, (std::uint32_t a, std::uint32_t b, std::uint16_t c),
            (a, b, c))
    MODE_OP(ReadVipDiscount, (std::uint32_t * a, std::uint32_t* b, std::uint16_t* c), (a, b, c))
    MODE_OP(WriteVipDiscount, (std::uint32_t a, std::uint32_t b, std::uint16_t c), (a, b, c))
    MODE_OP(ReadPrices, (tolvane::PriceLine * a), (a))
    MODE_OP(WritePrices, (const tolvane::PriceLine* a), (a))
    MODE_OP(ReadDiscountAll, (std::uint32_t * a, std::uint16_t* b, std::uint8_t c), (a, b, c))
    MODE_OP(WriteDiscountAll, (std::uint32_t a, std::uint16_t b, std::uint8_t c), (a, b, c))
    MODE_OP(ReadHappyHour,
            (std::uint32_t a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
             std::uint16_t* e, std::uint8_t* f, std::uint8_t* g, std::uint8_t* h, std::uint8_t* i,
             std::uint32_t* j),
            (a, b, c, d, e, f, g, h, i, j))
    MODE_OP(WriteHappyHour,
            (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint16_t e,
             std::uint8_t f, std::uint8_t g, std::uint8_t h, std::uint8_t i,
             const std::uint32_t* j),
            (a, b, c, d, e, f, g, h, i, j))
    MODE_OP(ReadBonusPolicy,
            (std::uint32_t * a, std::uint32_t* b, std::uint32_t* c, float* d, float* e,
             std::uint32_t* f, std::uint32_t* g, float* h, float* i),
            (a, b, c, d, e, f, g, h, i))
    MODE_OP(WriteBonusPolicy,
            (std::uint32_t a, std::uint32_t b, std::uint32_t c, float d, float e, std::uint32_t f,
             std::uint32_t g, float h, float i),
            (a, b, c, d, e, f, g, h, i))
    MODE_OP(ReadExtendedPrices, (tolvane::PriceLine * a), (a))
    MODE_OP(WriteExtendedPrices, (const tolvane::PriceLine* a), (a))
    MODE_OP(ReadPricePeriods, (std::uint32_t * a), (a))
    MODE_OP(WritePricePeriods, (const std::uint32_t* a), (a))
    MODE_OP(ReadBonusKeyPolicy,
            (std::uint32_t * a, std::uint32_t* b, std::uint32_t* c, float* d, float* e),
            (a, b, c, d, e))
    MODE_OP(WriteBonusKeyPolicy,
            (std::uint32_t a, std::uint32_t b, std::uint32_t c, float d, float e), (a, b, c, d, e))
    MODE_OP(ReadParallelMonoPrice, (tolvane::PriceLine * a), (a))
    MODE_OP(WriteParallelMonoPrice, (const tolvane::PriceLine* a), (a))
    MODE_OP(ReadCashBoxPrices, (tolvane::PriceLine * a), (a))
    MODE_OP(WriteCashBoxPrices, (const tolvane::PriceLine* a), (a))
    // The validator page's operations.
    MODE_OP(ReadValidatorSettings,
            (std::uint32_t * a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
             std::uint32_t* e),
            (a, b, c, d, e))
    MODE_OP(WriteValidatorSettings,
            (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e),
            (a, b, c, d, e))
    MODE_OP(ReadCoinValues, (std::uint16_t * a), (a))
    MODE_OP(WriteCoinValues, (const std::uint16_t* a), (a))
    MODE_OP(ReadNoteValues, (std::uint16_t * a), (a))
    MODE_OP(WriteNoteValues, (const std::uint16_t* a), (a))
    MODE_OP(ReadCoinValidatorSettings, (std::uint32_t * a, std::uint32_t* b), (a, b))
    MODE_OP(WriteCoinValidatorSettings, (std::uint32_t a, std::uint32_t b), (a, b))
#undef MODE_OP

private:
    // Runs at the start of every override. The lock is held only for the push and not during the
    // forwarded Manager call, so a slow exchange on the serial line does not block Calls() or
    // other recordings. With several threads, the order of entries is the order in which they take
    // the lock.
    void Record(const char* name) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(name);
    }
    // Declared mutable so that the const Calls() can lock it.
    mutable std::mutex mutex_;
    // Holds one entry per overridden call, oldest first, built from the macro's string literal.
    std::vector<std::string> calls_;
};

} // namespace mode_test
