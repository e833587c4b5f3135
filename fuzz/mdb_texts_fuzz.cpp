// Fuzzes the MDB interface window's text parsers: the base value, the coin values of the grid
// and the currency-code edit's rules, with any text and any selection.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/ConfigBlock.h"
#include "model/HexText.h"
#include "model/MoneyRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string_view all(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t cut = all.size() / 2;
    const std::string_view first = all.substr(0, cut);
    const std::string_view second = all.substr(cut);

    if (const auto base = tq3mdb::ParseBaseValue(first)) {
        if (base->scalingFactor == 0) {
            std::abort(); // a base value of 0 is never taken
        }
        const std::uint16_t units = tq3mdb::CoinValueFromText(second, *base);
        if (units > tq3mdb::kTokenValue) {
            std::abort();
        }
        (void)tq3mdb::CoinValueText(units, *base);
        (void)tq3mdb::BaseValueText(*base);
    }

    namespace hex = tq3mdb::hex_text;
    const hex::Selection sel{std::min<std::size_t>(data[0], first.size()),
                             std::min<std::size_t>(data[0] + data[1], first.size())};
    (void)hex::ValueOf(first);
    (void)hex::Converted(first);
    (void)hex::PasteAcceptable(second, first, sel);
    (void)hex::NormalisedPaste(second);
    (void)hex::CutOrDeletePossible(first, sel);
    (void)hex::BackspaceAllowed(first, sel);
    if (!second.empty()) {
        (void)hex::TypedCharacter(second[0], first, sel);
    }
    return 0;
}
