// Where the banks of a transponder key live in the key page's image, and the conversion of
// banks 2 to 4 between device order and image order (the layout follows from the bank, and
// for bank 3 from the key type in bank 2). Shared by the protocol managers.
#pragma once

#include <pluginsupport/TransponderBanks.h>

namespace tolvane {

// The image area of key bank 0 to 7 (bank 3: the ordinary area, not the alternative one).
TransponderBank& KeyBankArea(CTransponderBanks& key, int bank);
const TransponderBank& KeyBankArea(const CTransponderBanks& key, int bank);

// Decodes a device-order bank into the image: bank 2 by layout 0; bank 3 by layout 1, or by
// layout 29 into the alternative area when the image's key type is 0xFE; bank 4 by layout 2.
// Other banks are left alone.
void DecodeKeyBank(CTransponderBanks& key, int bank, const TransponderBank& device);

// The device-order bytes of a bank for a key write: banks 2 to 4 encoded from the image with
// the same layouts, every other bank sixteen zeros.
TransponderBank EncodeKeyBank(const CTransponderBanks& key, int bank);

// Exchanges the two bytes of every 16-bit pair: wire order to device order and back.
TransponderBank SwapBankPairs(const TransponderBank& bank);

} // namespace tolvane
