// Fuzzes the validator's coin texts: the coin-ID file (every identifier keeps six bytes and
// formats back to at most 64 lines) and the typed money of the Coins page (base value and
// amounts turned into scaling units).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/CoinIdFile.h"
#include "model/CoinsModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<qv4hd::CoinId, qv4hd::kCoinCount> ids{};
    qv4hd::ParseCoinIdFile(text, ids);
    const std::string again = qv4hd::FormatCoinIdFile(ids);
    if (again.size() > qv4hd::kCoinCount * 8) {
        __builtin_trap();
    }
    if (const auto scaling = qv4hd::ParseBaseValue(text)) {
        if (scaling->factor == 0 || scaling->decimals > 3) {
            __builtin_trap();
        }
        (void)qv4hd::AmountToUnits(text, *scaling);
        (void)scaling->Format(65535);
    }
    return 0;
}
