// A transponder key as a key-system reader holds it in its field: eight 16-byte banks in wire
// order, where every number is big-endian. Bank 2 holds the identity (serial, key type,
// operator, location and machine codes, currency number); bank 3 three copies of the credit and
// the serial (a recharge key: three 32-bit credits); bank 4 the date and week of the last bonus
// change and three copies of the bonus. A configuration key carries reader commands in banks 3
// to 7.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

using KeyBank = std::array<std::uint8_t, 16>;
using TransponderKey = std::array<KeyBank, 8>;

struct KeyFields {
    std::uint32_t serial = 0;
    std::uint8_t type = 0; // 0 user, 0xFE recharge, 0xFF / 0xFA / 0xF8 / 0xF3 configuration
    std::uint16_t operatorCode = 0;
    std::uint16_t locationCode = 0;
    std::uint8_t machineCode = 0;
    std::uint8_t currency = 0;
    std::uint32_t credit = 0; // 16 bits, 32 on a recharge key
    std::uint16_t bonus = 0;
    std::uint8_t day = 0, month = 0, year = 0, week = 0; // of the last bonus change
};

inline constexpr std::uint8_t kRechargeKeyType = 0xFE;

// The key with these fields (every copy the same; banks 0, 1, 5 to 7 zero). A configuration
// type gets banks 3 to 7 filled with 0xFF (no records).
TransponderKey MakeKey(const KeyFields& fields);
// The fields of a key (credit and bonus from their first copies).
KeyFields ReadKeyFields(const TransponderKey& key);
// The three copies of the credit (32-bit copies on a recharge key) and of the bonus.
std::array<std::uint32_t, 3> CreditCopies(const TransponderKey& key);
std::array<std::uint16_t, 3> BonusCopies(const TransponderKey& key);

// The demo keys: "user" (credit 12.50, bonus 2.00 at 2 decimals; codes 1, 2, 3), "recharge"
// (credit 250.00) and "config" (an executive configuration key with no records yet).
std::optional<TransponderKey> DemoKey(std::string_view name);
const char* DemoKeyNames();

// The key-field lines a reader simulator takes on devsim's standard input: "key NAME" places
// a demo key (through `place`), "nokey" empties the field (through `remove`). The answer to
// print; empty for any other line.
std::string KeyFieldLine(const std::vector<std::string>& words,
                         const std::function<void(const TransponderKey&)>& place,
                         const std::function<void()>& remove);

// The configuration records of banks 3 to 7: each a command byte and its parameters; 0xFF
// ends a bank. `paramCount` gives a command's parameter count (nothing for an unknown command,
// which ends the walk).
struct KeyRecord {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> params;
};
template <class ParamCount>
std::vector<KeyRecord> ConfigurationRecords(const TransponderKey& key, ParamCount paramCount) {
    std::vector<KeyRecord> records;
    for (int bank = 3; bank <= 7; ++bank) {
        const KeyBank& b = key[static_cast<std::size_t>(bank)];
        std::size_t at = 0;
        while (at < b.size() && b[at] != 0xFF) {
            const std::optional<std::size_t> n = paramCount(b[at]);
            if (!n || at + 1 + *n > b.size()) {
                return records;
            }
            records.push_back({b[at], std::vector<std::uint8_t>(b.begin() + long(at) + 1,
                                                                b.begin() + long(at + 1 + *n))});
            at += 1 + *n;
        }
    }
    return records;
}

} // namespace devsim
