// Configuration keys: reader settings carried from one reader to others on transponder keys.
// Each key holds, after its header in bank 2, records in banks 3 to 7; a record is one
// legacy-protocol write command followed by its parameter bytes (numbers big-endian). The
// builder turns the reader pages' current values into records for the options the user chose
// and packs them into 80-byte chunks, one chunk per key, in 16-byte slots that a record never
// crosses. The selection dialog's rules (which options a reader offers, which options go
// together) are here too. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "files/ModeValues.h"
#include "files/PriceValues.h"
#include "files/ValidatorValues.h"
#include "model/PriceModel.h"

class CTransponderBanks;

namespace tolvane {

// The options of the selection dialog: check box and grid ids of its template, and its groups.
namespace config_key {
inline constexpr int kOperatorCode = 1293, kMachineCode = 1294, kLocationCode = 1295,
                     kMachineSerial = 1296, kCurrencyBase = 1297, kResetPartial = 1299,
                     kCoinValidatorCfg = 1301, kNotesValidatorCfg = 1302, kVendingMode = 1305,
                     kVendingFailure = 1306, kPriceMng = 1307, kMdbAddress = 1308,
                     kMdbTimeout = 1309, kEnabledKeys = 1310, kResetCoin = 1311, kResetNotes = 1312,
                     kResetPrice = 1313, kResetHappyHours = 1314, kMaxRecharge = 1317,
                     kRechargeUnit = 1318, kHappyHour1 = 1319, kHappyHour2 = 1326,
                     kBonusPolicy = 1328, kDiscountKeyPolicy = 1330, kParallelMono = 1331,
                     kParallelMulti = 1332;
// Grids.
inline constexpr int kCoinGrid = 1303, kNotesGrid = 1304, kBlackListGrid = 1315, kCashGrid = 1321,
                     kKeysGrid = 1322;
// Group boxes.
inline constexpr int kModeGroup = 1400, kAuditGroup = 1401, kBlackListGroup = 1402,
                     kHappyHourGroup = 1403, kCashGroup = 1404, kKeysGroup = 1405,
                     kBonusGroup = 1406, kDiscountGroup = 1407, kNotesGroup = 1408,
                     kCoinGroup = 1409;
// The check boxes in the dialog's order.
inline constexpr std::array kCheckBoxes{
    kOperatorCode,     kLocationCode,      kMachineCode, kMachineSerial,  kMdbAddress,
    kMdbTimeout,       kCurrencyBase,      kVendingMode, kVendingFailure, kPriceMng,
    kMaxRecharge,      kRechargeUnit,      kEnabledKeys, kParallelMono,   kParallelMulti,
    kResetPartial,     kResetCoin,         kResetNotes,  kResetPrice,     kResetHappyHours,
    kCoinValidatorCfg, kNotesValidatorCfg, kHappyHour1,  kHappyHour2,     kBonusPolicy,
    kDiscountKeyPolicy};
inline constexpr std::array kGrids{kCoinGrid, kNotesGrid, kBlackListGrid, kCashGrid, kKeysGrid};
inline constexpr std::array kGroups{kModeGroup,  kAuditGroup, kBlackListGroup, kHappyHourGroup,
                                    kCashGroup,  kKeysGroup,  kBonusGroup,     kDiscountGroup,
                                    kNotesGroup, kCoinGroup};
} // namespace config_key

// The reader the keys are built from.
struct ConfigKeyReader {
    std::uint8_t deviceKind = 0;
    std::uint16_t mode = 0;
    bool extendedReader = false;
    std::uint32_t priceLines = 0;    // N: rows of the "Cash" and "Keys" grids
    std::uint32_t blackListSize = 0; // K: rows of the "Black List" grid
    std::uint8_t decimals = 0;       // the currency's decimals the poll cycle last read
    bool IsModBus() const;
};

// What the user chose: the checked boxes, and the checked rows (from 1) of each grid.
struct ConfigKeySelection {
    std::set<int> checked;
    std::set<int> coinRows, noteRows, blackListRows, cashRows, keyRows;
    bool Has(int option) const { return checked.count(option) != 0; }
    void Set(int option, bool on);
};

// The pages' current values.
struct ConfigKeySources {
    const CModeValues* mode = nullptr;
    int vendingChoice = 0; // 0 Single, 1 Multiple, 2 Multiple -Time
    const CPriceValues* price = nullptr;
    PriceDeviceValues priceDevice;
    std::uint32_t pricePriceManagement = 0; // the price page's price management
    int pricePageLines = 0;                 // the lines the price page works with
    const CValidatorValues* validators = nullptr;
    const std::vector<std::uint32_t>* blackList = nullptr;
};

// The configuration data: 80-byte chunks, one per key, of five 16-byte slots. A slot takes 16
// record bytes on a legacy reader and 15 on a ModBus reader (its last byte stays 0xFF), and
// a ModBus reader's keys carry records in slots 3 to 5 only.
class CConfigKeyData {
public:
    static constexpr int kChunkBytes = 80;
    static constexpr int kSlotBytes = 16;
    // The keys one run writes at the most (a buffer of 2000 bytes).
    static constexpr int kMaxKeys = 25;

    explicit CConfigKeyData(bool modBus);

    void AppendRecord(std::span<const std::uint8_t> record);

    int Keys() const { return keys_; }
    int SlotChanges() const { return slotChanges_; }
    int TotalBytes() const { return total_; }
    bool Fits() const { return keys_ <= kMaxKeys; }
    // Chunk k (from 0): the content of key k + 1; 0xFF where no record is.
    std::span<const std::uint8_t, kChunkBytes> Chunk(int k) const;

private:
    bool modBus_;
    int slot_;
    int used_;
    int keys_;
    int slotChanges_ = 0;
    int total_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// The records of the selection, in order, packed.
CConfigKeyData BuildConfigurationData(const ConfigKeyReader& reader,
                                      const ConfigKeySelection& selection,
                                      const ConfigKeySources& sources);

// Whether the dialog offers an option, grid or group on this reader.
bool ConfigOptionEnabled(int id, const ConfigKeyReader& reader);
// A click on check box `clicked` (now `state`): the boxes that go with it follow.
void ApplyConfigCoupling(ConfigKeySelection& selection, int clicked, bool state,
                         const ConfigKeyReader& reader);

// ---- the writer ----

struct ConfigKeyHeader {
    std::uint8_t keyType = 0;
    std::uint16_t operatorCode = 0;
    std::uint16_t locationCode = 0;
    std::uint8_t machineCode = 0;
};

// What a key read from the field holds (banks as ReadConfigurationKey stores them).
struct FieldKey {
    std::uint32_t serial = 0;
    std::uint8_t type = 0;
    bool configuration = false;
    bool holdsMoney = false; // credit or bonus on it
};
FieldKey InspectFieldKey(const CTransponderBanks& key, bool modBus);

// Puts the header and chunk `k` of `data` into `key` as read from the field, ready for
// WriteConfigurationKey.
void PrepareConfigurationKey(CTransponderBanks& key, const CConfigKeyData& data, int k,
                             const ConfigKeyHeader& header, bool modBus);

} // namespace tolvane
