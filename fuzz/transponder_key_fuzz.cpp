// The transponder-key page's reading of a key from a reader's field, and the configuration-key
// writer's check of the key it is about to overwrite: any bank contents, any reader kind.
// Input: byte 0 the reader kind and decimals, then banks 2, 3 and 4 (48 bytes, shorter input
// zero-filled); banks in image order for the page, as read for configuration for the writer.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pluginsupport/TransponderBanks.h>

#include "model/ConfigKeyBuilder.h"
#include "model/KeyPageModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t head = data[0];
    CTransponderBanks banks;
    TransponderBank* areas[] = {&banks.bank2, &banks.bank3, &banks.bank4};
    for (std::size_t i = 1; i < size && i <= 48; ++i) {
        (*areas[(i - 1) / 16])[(i - 1) % 16] = data[i];
    }
    tolvane::ReaderContext reader;
    reader.deviceKind = head & 1;
    reader.extendedReader = (head & 2) != 0;
    reader.operatingMode = (head >> 2) & 7;
    reader.currencyDecimals = head >> 5;

    tolvane::CKeyPageModel model;
    model.SetReader(reader);
    model.SetCurrencyNames({"EUR", "USD"});
    model.KeyImage() = banks;
    const tolvane::KeyShown shown = model.ShowKey();
    model.EnterCode(tolvane::KeyCode::Operator, std::to_string(shown.operatorCode));
    tolvane::KeyEdits edits;
    edits.operatorText = "1";
    edits.locationText = "2";
    edits.machineText = "3";
    edits.privilege = shown.privilege;
    edits.creditText = std::string(reinterpret_cast<const char*>(data), size > 12 ? 12 : size);
    edits.bonusText = "1.5";
    model.BuildKeyImage(edits, tolvane::KeyDate{2031, 3, 15});

    const bool modBus = reader.deviceKind == 1;
    tolvane::InspectFieldKey(banks, modBus);
    tolvane::CConfigKeyData empty(modBus);
    tolvane::PrepareConfigurationKey(banks, empty, 0, {0xFF, 1, 2, 3}, modBus);
    return 0;
}
