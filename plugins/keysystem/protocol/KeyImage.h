// Where the banks of a transponder key live in the key page's image, and the conversion of
// banks 2 to 4 between device order and image order (the layout follows from the bank, and
// for bank 3 from the key type in bank 2). Shared by the protocol managers.
#pragma once

#include "protocol/ProtocolManager.h"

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

// True when two images with bank 2 decoded carry the same key serial (bank 2, bytes 0 to 3).
bool SameKeySerial(const CTransponderBanks& a, const CTransponderBanks& b);
// The key serial of an image with bank 2 decoded.
std::uint32_t KeySerialOf(const CTransponderBanks& key);

// A key write bound to one key: the key it is for (`target`, bank 2 decoded: its serial), and
// what the write met. Shared by the protocol managers' WriteOntoKey, which write the bank (or
// half) that carries the serial last, look at the field before each bank and read the key back
// after the last one.
struct KeyWriteGuard {
    CTransponderBanks target;
    bool left = false;        // the field held another key, or none
    bool sent = false;        // a write went out to the key
    bool unconfirmed = false; // the key with the target's serial did not read back as written
    bool silent = false;      // the reader did not answer when the field was looked at
    // Another key seen in the field after a write went out: it may have been written.
    std::optional<std::uint32_t> other;
    // The serial's own bank read back with this other serial, and nothing else on the key
    // tells whether it is the target with its serial stored wrongly or another key.
    std::optional<std::uint32_t> serialReadOther;

    // What the field held (`field`, bank 2 decoded, when `state` is Key): true when it is the
    // target key; otherwise notes whether the key left, and which key came.
    bool Admits(FieldState state, const CTransponderBanks& field);
    // After the writes: the key in the field (bank 2 decoded) read back other than written.
    void ReadBackDiffers(const CTransponderBanks& field);
    // How the write ended, `written` or not.
    KeyWriteOutcome Outcome(bool written) const;
};

// Exchanges the two bytes of every 16-bit pair: wire order to device order and back.
TransponderBank SwapBankPairs(const TransponderBank& bank);

} // namespace tolvane
