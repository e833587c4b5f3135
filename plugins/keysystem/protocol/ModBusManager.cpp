// Binding, the command pattern, block transfers and the slots the ModBus readers do not have.
#include "protocol/ModBusManagerCore.h"

#include <platform/sync.h>

#include <algorithm>

namespace tolvane {

using namespace reader_map;
using modbus_manager::Put;

CModBusManager::~CModBusManager() = default;

// Every operation goes through modbus_, so Init must run first. The slave address is taken from
// what the transport's image holds under kSlaveAddress at this moment, and each request is given 5
// attempts. Returns 1 even without a transport.
int CModBusManager::Init(CModBus* transport, CRS232Handler* portHandler) {
    portHandler_ = portHandler;
    modbus_ = transport;
    port_ = portHandler;
    if (modbus_ != nullptr) {
        modbus_->port = portHandler;
        modbus_->slaveAddress = static_cast<std::uint8_t>(modbus_->Value(kSlaveAddress));
        modbus_->attempts = 5;
    }
    return 1;
}

bool CModBusManager::Read(std::uint16_t address) {
    // Read and Write report only whether the request succeeded; the values themselves are taken
    // from the transport's image through Value.
    return modbus_->ReadRegister(address);
}

bool CModBusManager::Write(std::uint16_t address, std::uint16_t value) {
    return modbus_->WriteRegister(address, value);
}

bool CModBusManager::ReadEach(std::initializer_list<std::uint16_t> addresses) {
    for (std::uint16_t address : addresses) {
        if (!Read(address)) {
            return false;
        }
    }
    return true;
}

int CModBusManager::WriteSingle(std::uint16_t address, std::uint16_t value) {
    // Locked holds the port lock for the one write and turns its bool into the int result.
    return Locked([&] { return Write(address, value); });
}

std::uint16_t CModBusManager::Value(std::uint16_t address) const {
    return modbus_->Value(address);
}

std::uint32_t CModBusManager::Pair(std::uint16_t highAddress, std::uint16_t lowAddress) const {
    // The high word takes the upper 16 bits: 0x0001 and 0x0002 give 0x00010002.
    return std::uint32_t{Value(highAddress)} << 16 | Value(lowAddress);
}

bool CModBusManager::ReadBlocks(std::uint16_t first, int count, int block, std::uint16_t* out) {
    // The register table decides the function for every block: a first address listed as an input
    // register is read with function 4, anything else, including an address missing from the
    // table, with function 3.
    const int pos = FindModBusRegister(first);
    const bool input =
        pos >= 0 && modbusRegisterTable[std::size_t(pos)].kind == ModBusKind::InputRegister;
    bool ok = true;
    for (int done = 0; ok && done < count; done += block) {
        const auto address = static_cast<std::uint16_t>(first + done);
        // The last block is shortened: count 25 in blocks of 10 reads 10, 10 and 5 registers.
        const auto n = static_cast<std::uint16_t>(std::min(block, count - done));
        ok = input ? modbus_->ReadInputRegisters(address, n)
                   : modbus_->ReadHoldingRegisters(address, n);
    }
    // Blocks that were not read keep the image's older values.
    for (int i = 0; out != nullptr && i < count; ++i) {
        out[i] = Value(static_cast<std::uint16_t>(first + i));
    }
    return ok;
}

bool CModBusManager::WriteBlocks(std::uint16_t first, int count, int block,
                                 const std::uint16_t* values) {
    // The transport writes from its image, so all values are stored there first, even those of
    // blocks that are never sent because an earlier block failed.
    for (int i = 0; i < count; ++i) {
        modbus_->SetValue(static_cast<std::uint16_t>(first + i), values[i]);
    }
    for (int done = 0; done < count; done += block) {
        const auto n = static_cast<std::uint16_t>(std::min(block, count - done));
        // Stops at the first failed block; the blocks before it stay written on the reader.
        if (!modbus_->WriteMultipleRegisters(static_cast<std::uint16_t>(first + done), n)) {
            return false;
        }
    }
    return true;
}

bool CModBusManager::ReadPriceLines(std::uint16_t cashFirst, std::uint16_t keyFirst, int lines,
                                    PriceLine* out) {
    constexpr int kBlock = 10;
    bool ok = true;
    // ok is shared across both ranges, so a failure among the cash prices skips every key-price
    // block as well.
    for (std::uint16_t first : {cashFirst, keyFirst}) {
        for (int done = 0; ok && done < lines; done += kBlock) {
            ok = modbus_->ReadHoldingRegisters(static_cast<std::uint16_t>(first + done),
                                               static_cast<std::uint16_t>(kBlock));
        }
    }
    // Lines whose blocks were not read keep the image's older values.
    for (int k = 0; out != nullptr && k < lines; ++k) {
        out[k].cashPrice = Value(static_cast<std::uint16_t>(cashFirst + k));
        out[k].keyPrice = Value(static_cast<std::uint16_t>(keyFirst + k));
    }
    return ok;
}

bool CModBusManager::WritePriceLines(std::uint16_t cashFirst, std::uint16_t keyFirst, int lines,
                                     const PriceLine* in) {
    if (in == nullptr) {
        return false;
    }
    std::uint16_t cash[kPriceLines];
    std::uint16_t key[kPriceLines];
    for (int k = 0; k < lines; ++k) {
        cash[k] = TruncateToWord(in[k].cashPrice);
        key[k] = TruncateToWord(in[k].keyPrice);
    }
    // The key prices go out only after every cash block succeeded; a failure partway leaves the
    // reader with whatever was already sent.
    return WriteBlocks(cashFirst, lines, 10, cash) && WriteBlocks(keyFirst, lines, 10, key);
}

int CModBusManager::ReadResetDate(std::uint16_t first, std::uint8_t* second, std::uint8_t* minute,
                                  std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month,
                                  std::uint8_t* year) {
    return Locked([&] {
        bool ok = true;
        // One request per register; a failed read stops the rest, but the outputs are still filled
        // from the image.
        for (int i = 0; ok && i < 3; ++i) {
            ok = Read(static_cast<std::uint16_t>(first + i));
        }
        const std::uint16_t w0 = Value(first);
        const std::uint16_t w1 = Value(static_cast<std::uint16_t>(first + 1));
        const std::uint16_t w2 = Value(static_cast<std::uint16_t>(first + 2));
        // Each word packs two fields, low byte first: w0 = 0x1E2D gives second 0x2D = 45 and
        // minute 0x1E = 30.
        Put(second, w0 & 0xFF);
        Put(minute, w0 >> 8);
        Put(hour, w1 & 0xFF);
        Put(day, w1 >> 8);
        Put(month, w2 & 0xFF);
        Put(year, w2 >> 8);
        return ok;
    });
}

bool CModBusManager::ReadCounterPairs(std::uint16_t firstHigh, int count, std::uint32_t* out) {
    bool ok = true;
    // One request per register, 2 * count in all; counter i is the pair at firstHigh + 2i (high)
    // and firstHigh + 2i + 1 (low).
    for (int i = 0; ok && i < 2 * count; ++i) {
        ok = Read(static_cast<std::uint16_t>(firstHigh + i));
    }
    for (int i = 0; out != nullptr && i < count; ++i) {
        const auto high = static_cast<std::uint16_t>(firstHigh + 2 * i);
        out[i] = Pair(high, static_cast<std::uint16_t>(high + 1));
    }
    return ok;
}

bool CModBusManager::WaitForCoil(std::uint16_t coil, std::uint32_t timeoutMs, std::uint32_t stepMs,
                                 CommandPoll poll) {
    // A step of 0 still counts 1 ms per poll, so a reader that never clears the coil cannot
    // keep the operation (and the port lock) forever.
    const std::uint64_t step = std::max<std::uint32_t>(stepMs, 1);
    std::uint64_t waited = 0;
    // StoreSettings pauses once before it looks at the coil at all.
    if (poll == CommandPoll::StoreSettings) {
        platform::Sleep(stepMs);
    }
    // Each counted pause adds step; with timeoutMs 100 and stepMs 30 the loop allows pauses until
    // waited reaches 120, so four pauses at most.
    while (Value(coil) != 0 && waited <= timeoutMs) {
        if (poll == CommandPoll::PauseFirst) {
            platform::Sleep(stepMs);
            waited += step;
        }
        const bool read = modbus_->ReadCoils(coil, 1);
        // A failed poll read ends the wait for FailOnReadError and PauseFirst; StoreSettings
        // treats it as a coil still set and keeps polling.
        if (!read && poll != CommandPoll::StoreSettings) {
            return false;
        }
        // Without PauseFirst the pause follows the read and is taken only while the coil is still
        // set or unread, so a coil that has just cleared ends the loop without a last sleep.
        if (poll != CommandPoll::PauseFirst && (!read || Value(coil) != 0)) {
            platform::Sleep(stepMs);
            waited += step;
        }
    }
    // After a timeout the image still shows the coil set, so the result is false.
    return Value(coil) == 0;
}

bool CModBusManager::RunCommand(std::uint16_t coil, std::uint32_t timeoutMs, std::uint32_t stepMs,
                                CommandPoll poll, bool withResult, CommandSend send) {
    // Repeated sends the coil write with all of the transport's attempts; Once goes through
    // SetCoilOnce.
    const bool set = send == CommandSend::Repeated ? Write(coil, 1) : SetCoilOnce(coil);
    if (!set || !WaitForCoil(coil, timeoutMs, stepMs, poll)) {
        return false;
    }
    // The result register is read only once the coil has cleared, and must hold kCommandSuccess.
    return !withResult || (Read(kCommandResult) && Value(kCommandResult) == kCommandSuccess);
}

bool CModBusManager::SetCoilOnce(std::uint16_t coil) {
    // The attempt count is lowered for this one write and restored right after, so later requests
    // get their usual attempts again.
    const std::uint8_t attempts = modbus_->attempts;
    modbus_->attempts = 1;
    const bool answered = Write(coil, 1);
    modbus_->attempts = attempts;
    // Unanswered, the command may have been carried out all the same (the reply lost or late):
    // sent again it would be carried out twice, the second time on whatever the reader holds
    // by then. The coil says whether the reader still works on it or is done; the result
    // register then says how it ended.
    return answered || modbus_->ReadCoils(coil, 1);
}

// ---- Slots the ModBus readers do not have: they answer at once, without the port. ----

int CModBusManager::SetSlaveAddress(std::uint8_t address) {
    // Only the transport's slave address changes; nothing is sent, so the reader keeps the address
    // it holds.
    if (modbus_ == nullptr) {
        return 0;
    }
    modbus_->slaveAddress = address;
    return 1;
}

// These slots return 1 without touching the transport, the port or any pointer argument, so
// callers' outputs keep whatever they held before.
int CModBusManager::ReservedOperation() {
    return 1;
}
int CModBusManager::EraseDevice() {
    return 1;
}
int CModBusManager::InitializeKey(std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    return 1;
}
int CModBusManager::WriteSerialNumber(std::uint32_t) {
    return 1;
}
int CModBusManager::WriteDiscountAll(std::uint32_t, std::uint16_t, std::uint8_t) {
    return 1;
}
int CModBusManager::ReadDiscountAll(std::uint32_t*, std::uint16_t*, std::uint8_t) {
    return 1;
}
int CModBusManager::ReadExtendedPrice(std::uint8_t) {
    return 1;
}
int CModBusManager::ReadExtendedPrices(PriceLine*) {
    return 1;
}
int CModBusManager::WriteExtendedPrices(const PriceLine*) {
    return 1;
}
int CModBusManager::WritePricePeriods(const std::uint32_t*) {
    return 1;
}
int CModBusManager::ReadPricePeriods(std::uint32_t*) {
    return 1;
}
int CModBusManager::WriteBonusKeyPolicy(std::uint32_t, std::uint32_t, std::uint32_t, float, float) {
    return 1;
}
int CModBusManager::ReadBonusKeyPolicy(std::uint32_t*, std::uint32_t*, std::uint32_t*, float*,
                                       float*) {
    return 1;
}
int CModBusManager::ReadKeySalesByProductExtended(std::uint16_t*) {
    return 1;
}
int CModBusManager::ReadCashSalesByProductExtended(std::uint16_t*) {
    return 1;
}
// All nine outputs are left as the caller set them.
int CModBusManager::ReadParallelMonoSettings(std::uint32_t*, std::uint32_t*, std::uint32_t*,
                                             std::uint32_t*, std::uint32_t*, std::uint32_t*,
                                             std::uint16_t*, std::uint16_t*, std::uint16_t*) {
    return 1;
}
int CModBusManager::WriteParallelMonoSettings(std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint16_t, std::uint16_t, std::uint16_t) {
    return 1;
}
int CModBusManager::WriteCoinValidatorSettings(std::uint32_t, std::uint32_t) {
    return 1;
}
int CModBusManager::ReadCoinValidatorSettings(std::uint32_t*, std::uint32_t*) {
    return 1;
}
int CModBusManager::WriteParallelMonoMaxCash(std::uint16_t) {
    return 1;
}
int CModBusManager::ReadParallelMonoMaxCash(std::uint16_t*) {
    return 1;
}
int CModBusManager::WriteParallelMonoPrice(const PriceLine*) {
    return 1;
}
int CModBusManager::ReadParallelMonoPrice(PriceLine*) {
    return 1;
}
int CModBusManager::WriteParallelMultiSettings(std::uint32_t, std::uint16_t, std::uint32_t,
                                               std::uint32_t, std::uint32_t, std::uint32_t,
                                               std::uint32_t, const std::uint16_t*) {
    return 1;
}
int CModBusManager::ReadParallelMultiSettings(std::uint32_t*, std::uint16_t*, std::uint32_t*,
                                              std::uint32_t*, std::uint32_t*, std::uint32_t*,
                                              std::uint32_t*, std::uint16_t*) {
    return 1;
}
int CModBusManager::WriteParallelMonoOptions(std::uint32_t, std::uint32_t, std::uint32_t) {
    return 1;
}
int CModBusManager::ReadParallelMonoOptions(std::uint32_t*, std::uint32_t*, std::uint32_t*) {
    return 1;
}

} // namespace tolvane
