// Transponder keys. A bank travels in the eight data registers 0x8004-0x800B: register k holds
// bytes 2k (high half) and 2k + 1 of the bank in wire order. The bank codec works on device
// order, which is the same eight registers laid down as little-endian words.
#include "protocol/KeyImage.h"
#include "protocol/ModBusManagerCore.h"

#include <pluginsupport/TransponderBanks.h>

#include <algorithm>

namespace tolvane {

using namespace reader_map;

namespace {

using BankWords = std::uint16_t[8];

TransponderBank WireOrder(const BankWords& words) {
    TransponderBank bytes{};
    for (int k = 0; k < 8; ++k) {
        bytes[2 * k] = static_cast<std::uint8_t>(words[k] >> 8);
        bytes[2 * k + 1] = static_cast<std::uint8_t>(words[k] & 0xFF);
    }
    return bytes;
}

TransponderBank DeviceOrder(const BankWords& words) {
    TransponderBank bytes{};
    for (int k = 0; k < 8; ++k) {
        bytes[2 * k] = static_cast<std::uint8_t>(words[k] & 0xFF);
        bytes[2 * k + 1] = static_cast<std::uint8_t>(words[k] >> 8);
    }
    return bytes;
}

void WordsFromDeviceOrder(const TransponderBank& bytes, BankWords& words) {
    for (int k = 0; k < 8; ++k) {
        words[k] = static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    }
}

} // namespace

FieldState CModBusManager::ReadKeyBank(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs,
                                       int registers, std::uint16_t (&words)[8]) {
    if (!Write(kBankNumber, static_cast<std::uint16_t>(bank)) || !Write(kCmdReadBank, 1) ||
        !WaitForCoil(kCmdReadBank, timeoutMs, stepMs, CommandPoll::FailOnReadError) ||
        !Read(kCommandResult)) {
        return FieldState::NoAnswer;
    }
    if (Value(kCommandResult) != kCommandSuccess) {
        return FieldState::NoKey;
    }
    for (int k = 0; k < registers; ++k) {
        const auto address = static_cast<std::uint16_t>(kCommandData + k);
        if (!Read(address)) {
            return FieldState::NoAnswer;
        }
        words[k] = Value(address);
    }
    return FieldState::Key;
}

FieldState CModBusManager::ReadKeyBankAgain(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs,
                                            int registers, std::uint16_t (&words)[8]) {
    // A reader that does not answer had every attempt of its requests already.
    FieldState state = FieldState::NoKey;
    for (unsigned read = 0; read < std::max<unsigned>(modbus_->attempts, 1u); ++read) {
        state = ReadKeyBank(bank, timeoutMs, stepMs, registers, words);
        if (state != FieldState::NoKey) {
            break;
        }
    }
    return state;
}

bool CModBusManager::ReadBank(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs,
                              std::uint16_t (&words)[8]) {
    return ReadKeyBank(bank, timeoutMs, stepMs, 8, words) == FieldState::Key;
}

bool CModBusManager::WriteBank(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs,
                               const std::uint16_t (&words)[8], CommandSend send) {
    if (!Write(kBankNumber, static_cast<std::uint16_t>(bank))) {
        return false;
    }
    for (int k = 0; k < 8; ++k) {
        if (!Write(static_cast<std::uint16_t>(kCommandData + k), words[k])) {
            return false;
        }
    }
    return RunCommand(kCmdWriteBank, timeoutMs, stepMs, CommandPoll::FailOnReadError, true, send);
}

void CModBusManager::ReadRestOfBank2(FoundBank& found) {
    for (int k = 2; k < 8; ++k) {
        const auto address = static_cast<std::uint16_t>(kCommandData + k);
        found.known[k] = Read(address);
        found.words[k] = Value(address);
    }
}

bool CModBusManager::StoreBank2AfterLook(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                         const std::uint16_t (&words)[8], const FoundBank& found) {
    // The data registers reach the reader, not the key; the look's read of bank 2 filled them
    // with the key's own bank.
    bool changed = false;
    for (int k = 0; k < 8; ++k) {
        if (found.known[k] && words[k] == found.words[k]) {
            continue;
        }
        changed = true;
        if (!Write(static_cast<std::uint16_t>(kCommandData + k), words[k])) {
            return false;
        }
    }
    // A store sent again after its reply was lost would store the bank on a key put in since:
    // the serial, with everything else this write gave the key before.
    return !changed || RunCommand(kCmdWriteBank, timeoutMs, stepMs, CommandPoll::FailOnReadError,
                                  true, CommandSend::Once);
}

int CModBusManager::ProbeKeySerial(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                   std::uint32_t* serial) {
    return Locked([&] {
        if (serial == nullptr) {
            // The probe alone reads no data.
            return Write(kBankNumber, 2) &&
                   RunCommand(kCmdReadBank, timeoutMs, stepMs, CommandPoll::FailOnReadError, true);
        }
        // The same read of bank 2, and its serial's two registers.
        CTransponderBanks field;
        if (FieldKey(timeoutMs, stepMs, field) != FieldState::Key) {
            return false;
        }
        *serial = KeySerialOf(field);
        return true;
    });
}

int CModBusManager::ReadKey(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint8_t raw,
                            CTransponderBanks* key) {
    if (key == nullptr) {
        return 0;
    }
    const int last = raw == 1 ? 7 : 4;
    return Locked([&] {
        for (int bank = 2; bank <= last; ++bank) {
            BankWords words{};
            if (!ReadBank(bank, timeoutMs, stepMs, words)) {
                return false; // banks already stored stay
            }
            if (raw == 1) {
                KeyBankArea(*key, bank) = WireOrder(words);
            } else {
                DecodeKeyBank(*key, bank, DeviceOrder(words));
            }
        }
        return true;
    });
}

int CModBusManager::ReadConfigurationKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                         CTransponderBanks* key) {
    if (key == nullptr) {
        return 0;
    }
    return Locked([&] {
        for (int bank = 2; bank <= 7; ++bank) {
            BankWords words{};
            if (!ReadBank(bank, timeoutMs, stepMs, words)) {
                return false;
            }
            // Four 32-bit values, value j = register 2j + 1 : register 2j, kept little-endian.
            KeyBankArea(*key, bank) = DeviceOrder(words);
        }
        return true;
    });
}

FieldState CModBusManager::FieldKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                    CTransponderBanks& field, FoundBank* found, bool again) {
    // The serial lies in the first two data registers; the rest of the bank is not needed.
    BankWords words{};
    const FieldState state = again ? ReadKeyBankAgain(2, timeoutMs, stepMs, 2, words)
                                   : ReadKeyBank(2, timeoutMs, stepMs, 2, words);
    if (state == FieldState::Key) {
        DecodeKeyBank(field, 2, DeviceOrder(words));
        if (found != nullptr) {
            for (int k = 0; k < 2; ++k) {
                found->words[k] = words[k];
                found->known[k] = true;
            }
        }
    }
    return state;
}

void CModBusManager::WriteOrder::Add(int bank, const std::uint16_t (&words)[8]) {
    OutBank out{bank, {}};
    std::copy(words, words + 8, out.words);
    // The bank that carries the serial goes last: a key put into the field during the write
    // cannot take the serial before a look at the field could see it.
    banks.insert(
        bank == 2 || banks.empty() || banks.back().bank != 2 ? banks.end() : banks.end() - 1, out);
}

bool CModBusManager::WriteBanks(int first, int last, std::uint32_t timeoutMs, std::uint32_t stepMs,
                                const CTransponderBanks& key) {
    for (int bank = first; bank <= last; ++bank) {
        BankWords words{};
        WordsFromDeviceOrder(EncodeKeyBank(key, bank), words);
        if (!WriteBank(bank, timeoutMs, stepMs, words)) {
            return false;
        }
    }
    return true;
}

int CModBusManager::WriteKeyBanks(int first, int last, std::uint32_t timeoutMs,
                                  std::uint32_t stepMs, const CTransponderBanks* key) {
    if (key == nullptr) {
        return 0;
    }
    return Locked([&] { return WriteBanks(first, last, timeoutMs, stepMs, *key); });
}

int CModBusManager::WriteKey(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint8_t allBanks,
                             const CTransponderBanks* key) {
    return allBanks == 1 ? WriteKeyBanks(0, 7, timeoutMs, stepMs, key)
                         : WriteKeyBanks(2, 4, timeoutMs, stepMs, key);
}

int CModBusManager::WriteKeyExtended(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint32_t,
                                     const CTransponderBanks* key) {
    return WriteKeyBanks(2, 7, timeoutMs, stepMs, key);
}

void CModBusManager::ConfigurationWords(const CTransponderBanks& key, int bank,
                                        std::uint16_t (&words)[8]) {
    // Value j's low half to register 2j, its high half to register 2j + 1.
    WordsFromDeviceOrder(KeyBankArea(key, bank), words);
    if (bank >= 4) {
        for (std::uint16_t& w : words) {
            w = static_cast<std::uint16_t>(w << 8 | w >> 8);
        }
    }
}

bool CModBusManager::WriteConfigurationBanks(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                             const CTransponderBanks& key) {
    for (int bank = 2; bank <= 7; ++bank) {
        BankWords words{};
        ConfigurationWords(key, bank, words);
        if (!WriteBank(bank, timeoutMs, stepMs, words)) {
            return false;
        }
    }
    return true;
}

int CModBusManager::WriteConfigurationKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                          const CTransponderBanks* key) {
    if (key == nullptr) {
        return 0;
    }
    return Locked([&] { return WriteConfigurationBanks(timeoutMs, stepMs, *key); });
}

FieldState CModBusManager::ReadFieldKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                        CTransponderBanks* key) {
    FieldState state = FieldState::NoAnswer;
    if (key != nullptr) {
        Locked([&] {
            state = FieldKey(timeoutMs, stepMs, *key, nullptr, true);
            return true;
        });
    }
    return state;
}

bool CModBusManager::LookAtField(KeyWriteGuard& guard, FoundBank* found) {
    // A look is a read, and waits as a read does: a bank write's longer step is not needed.
    CTransponderBanks field;
    const FieldState state =
        FieldKey(kWaitKeyProbe.timeoutMs, kWaitKeyProbe.stepMs, field, found, true);
    return guard.Admits(state, field);
}

bool CModBusManager::WriteGuarded(const WriteOrder& order, std::uint32_t timeoutMs,
                                  std::uint32_t stepMs, KeyWriteGuard& guard) {
    // The key's bank 2 as found, which stays as it is until the last store: each later look
    // leaves it in the data registers again.
    FoundBank found;
    if (!LookAtField(guard, &found)) {
        return false;
    }
    ReadRestOfBank2(found);
    for (std::size_t i = 0; i < order.banks.size(); ++i) {
        guard.sent = true;
        const WriteOrder::OutBank& out = order.banks[i];
        // A key put in after the look before the serial's bank cannot be told from the key
        // asked for once it holds that bank: the look stands right before the store.
        const bool stored =
            out.bank == 2 ? StoreBank2AfterLook(timeoutMs, stepMs, out.words, found)
                          : WriteBank(out.bank, timeoutMs, stepMs, out.words, CommandSend::Once);
        if (!stored) {
            LookAtField(guard); // a bank write that failed may be the key leaving
            return false;
        }
        // The look after one bank is the look before the next; after the last, the read-back.
        if (i + 1 < order.banks.size() && !LookAtField(guard)) {
            return false;
        }
    }
    return ReadBack(order, guard);
}

bool CModBusManager::ReadBack(const WriteOrder& order, KeyWriteGuard& guard) {
    // The serial's bank, written last, is read first: it says whose key the rest belongs to.
    for (auto out = order.banks.rbegin(); out != order.banks.rend(); ++out) {
        BankWords words{};
        if (ReadKeyBankAgain(out->bank, kWaitKeyProbe.timeoutMs, kWaitKeyProbe.stepMs, 8, words) !=
            FieldState::Key) {
            LookAtField(guard);
            return false;
        }
        if (std::equal(words, words + 8, out->words)) {
            continue;
        }
        if (out->bank == 2) {
            CTransponderBanks field;
            DecodeKeyBank(field, 2, DeviceOrder(words));
            guard.ReadBackDiffers(field);
        } else if (LookAtField(guard)) {
            guard.unconfirmed = true;
        }
        return false;
    }
    return true;
}

KeyWriteOutcome CModBusManager::WriteOntoKey(KeyWriteBanks banks, std::uint32_t timeoutMs,
                                             std::uint32_t stepMs, const CTransponderBanks* key) {
    if (key == nullptr) {
        return {};
    }
    KeyWriteGuard guard;
    WriteOrder order;
    if (banks == KeyWriteBanks::Configuration) {
        // A configuration image holds bank 2 as read: in device order.
        DecodeKeyBank(guard.target, 2, KeyBankArea(*key, 2));
        for (int bank = 2; bank <= 7; ++bank) {
            BankWords words{};
            ConfigurationWords(*key, bank, words);
            order.Add(bank, words);
        }
    } else {
        guard.target.bank2 = key->bank2;
        for (int bank = 2; bank <= (banks == KeyWriteBanks::Image ? 4 : 7); ++bank) {
            BankWords words{};
            WordsFromDeviceOrder(EncodeKeyBank(*key, bank), words);
            order.Add(bank, words);
        }
    }
    const int written = Locked([&] { return WriteGuarded(order, timeoutMs, stepMs, guard); });
    return guard.Outcome(written != 0);
}

} // namespace tolvane
