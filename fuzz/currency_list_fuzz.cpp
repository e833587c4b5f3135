// Fuzzes the currency list reader: any bytes as "currencies.txt".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pluginsupport/CurrencyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)ParseCurrencyList(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
