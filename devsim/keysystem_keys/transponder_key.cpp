/*
 * Builds key images from fields and reads the fields back, with MakeKey writing big-endian values
 * into banks 2 to 4 and ReadKeyFields, CreditCopies and BonusCopies reading the same offsets. The
 * type byte at bank 2 offset 7 decides the layout of banks 3 and 4, so the writer and every reader
 * branch on it the same way. DemoKey fills fixed fields and passes them through MakeKey, and
 * KeyFieldLine turns the console words "key NAME" and "nokey" into calls of the caller's place and
 * remove functions.
 */
#include "keysystem_keys/transponder_key.h"

namespace devsim {
namespace {

void Put16(KeyBank& b, int at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
// High half first: serial 40001 (0x9C41) lands as 00 00 9C 41 at offsets at to at+3.
void Put32(KeyBank& b, int at, std::uint32_t v) {
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}
std::uint32_t Get16(const KeyBank& b, int at) {
    return std::uint32_t(b[at]) << 8 | b[at + 1];
}
std::uint32_t Get32(const KeyBank& b, int at) {
    return Get16(b, at) << 16 | Get16(b, at + 2);
}
bool IsConfiguration(std::uint8_t type) {
    return type == 0xFF || type == 0xFA || type == 0xF8 || type == 0xF3;
}

} // namespace

TransponderKey MakeKey(const KeyFields& f) {
    TransponderKey key{};
    KeyBank& b2 = key[2];
    Put32(b2, 0, f.serial);
    b2[7] = f.type;
    Put16(b2, 8, f.operatorCode);
    Put16(b2, 10, f.locationCode);
    b2[12] = f.machineCode;
    b2[13] = f.currency;
    // A configuration key keeps only its identity in bank 2; with every byte of banks 3 to 7 set
    // to 0xFF, ConfigurationRecords finds no record in any bank.
    if (IsConfiguration(f.type)) {
        for (int bank = 3; bank <= 7; ++bank) {
            key[bank].fill(0xFF);
        }
        return key;
    }
    KeyBank& b3 = key[3];
    if (f.type == kRechargeKeyType) {
        // A recharge key holds the full 32-bit credit three times, e.g. 25000 as 00 00 61 A8 at
        // offsets 0, 4 and 8.
        for (int at : {0, 4, 8}) {
            Put32(b3, at, f.credit);
        }
    } else {
        // A user key keeps only the low 16 bits of the credit, e.g. 1250 as 04 E2 at offsets 0, 2
        // and 4; a credit above 65535 loses its high bits.
        for (int at : {0, 2, 4}) {
            Put16(b3, at, f.credit & 0xFFFF);
        }
        // The serial sits after the three 16-bit copies, in bytes 8 to 11 of bank 3.
        Put32(b3, 8, f.serial);
        KeyBank& b4 = key[4];
        b4[1] = f.day;
        b4[2] = f.month;
        b4[3] = f.year;
        b4[4] = f.week;
        for (int at : {5, 7, 9}) {
            Put16(b4, at, f.bonus);
        }
    }
    return key;
}

std::array<std::uint32_t, 3> CreditCopies(const TransponderKey& key) {
    const KeyBank& b3 = key[3];
    // The same bytes read as three 16-bit copies on any other type and as three 32-bit copies on a
    // recharge key.
    if (key[2][7] == kRechargeKeyType) {
        return {Get32(b3, 0), Get32(b3, 4), Get32(b3, 8)};
    }
    return {Get16(b3, 0), Get16(b3, 2), Get16(b3, 4)};
}

std::array<std::uint16_t, 3> BonusCopies(const TransponderKey& key) {
    const KeyBank& b4 = key[4];
    return {std::uint16_t(Get16(b4, 5)), std::uint16_t(Get16(b4, 7)), std::uint16_t(Get16(b4, 9))};
}

KeyFields ReadKeyFields(const TransponderKey& key) {
    KeyFields f;
    const KeyBank& b2 = key[2];
    f.serial = Get32(b2, 0);
    f.type = b2[7];
    f.operatorCode = static_cast<std::uint16_t>(Get16(b2, 8));
    f.locationCode = static_cast<std::uint16_t>(Get16(b2, 10));
    f.machineCode = b2[12];
    f.currency = b2[13];
    // Only the first copy is taken; nothing here compares it with the other two.
    f.credit = CreditCopies(key)[0];
    // A recharge key has no bonus or date bytes, so those fields keep their zero defaults.
    if (f.type != kRechargeKeyType) {
        f.bonus = BonusCopies(key)[0];
        f.day = key[4][1];
        f.month = key[4][2];
        f.year = key[4][3];
        f.week = key[4][4];
    }
    return f;
}

std::optional<TransponderKey> DemoKey(std::string_view name) {
    KeyFields f;
    f.operatorCode = 1;
    f.locationCode = 2;
    f.machineCode = 3;
    // Type stays 0 for "user", so MakeKey writes the credit, serial, date and bonus layout.
    if (name == "user") {
        f.serial = 40001;
        f.credit = 1250;
        f.bonus = 200;
        f.day = 3;
        f.month = 11;
        f.year = 26;
        f.week = 44;
    } else if (name == "recharge") {
        f.serial = 40002;
        f.type = kRechargeKeyType;
        f.credit = 25000;
    } else if (name == "config") {
        f.serial = 40003;
        f.type = 0xFF;
    } else {
        return std::nullopt;
    }
    return MakeKey(f);
}

const char* DemoKeyNames() {
    return "user, recharge, config";
}

std::string KeyFieldLine(const std::vector<std::string>& words,
                         const std::function<void(const TransponderKey&)>& place,
                         const std::function<void()>& remove) {
    if (words.size() == 2 && words[0] == "key") {
        const std::optional<TransponderKey> key = DemoKey(words[1]);
        if (!key) {
            return std::string("no such demo key (") + DemoKeyNames() + ")";
        }
        place(*key);
        return words[1] + " key in the field";
    }
    if (words.size() == 1 && words[0] == "nokey") {
        remove();
        return "field empty";
    }
    // An empty answer tells the caller the line is not a key-field line.
    return {};
}

} // namespace devsim
