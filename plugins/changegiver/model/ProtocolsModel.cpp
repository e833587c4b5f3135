/*
 * Maps the Protocols page's values to and from the first bytes of the image. ReadProtocols turns
 * check-box bytes into 0/1 and list bytes into indexes, with -1 for a byte outside its list.
 * StoreProtocols writes them back, so that a -1 choice, or a check box whose state did not change,
 * keeps the device's byte.
 */
#include "model/ProtocolsModel.h"

namespace cambiora {
namespace {

using namespace image;

// The index of a list byte is the byte minus `first`, or -1 outside 0..count-1. The MDB level list
// starts at byte 2, so bytes 2 and 3 give 0 and 1, while byte 1 gives -1.
int Choice(std::uint8_t byte, int count, int first = 0) {
    const int index = static_cast<int>(byte) - first;
    return index >= 0 && index < count ? index : -1;
}

// A check box's byte is any non-zero value for checked: it is rewritten only when the state
// changed, so a box that is not shown passes its byte through as the device holds it.
void StoreState(CKGImage& image, std::size_t at, int state) {
    if ((image.U8(at) != 0) != (state != 0)) {
        image.SetU8(at, static_cast<std::uint8_t>(state != 0 ? 1 : 0));
    }
}

// Skips -1, so a byte outside the list stays as it was read. Adding `first` back turns the index
// into the byte.
void StoreChoice(CKGImage& image, std::size_t at, int index, int first = 0) {
    if (index >= 0) {
        image.SetU8(at, static_cast<std::uint8_t>(index + first));
    }
}

} // namespace

KGProtocols ReadProtocols(const CKGImage& image) {
    KGProtocols v;
    v.displayPrice = image.U8(kDisplayPrice) != 0 ? 1 : 0;
    v.escrow = image.U8(kEscrow) != 0 ? 1 : 0;
    v.overpay = Choice(image.U8(kOverpay), 2);
    v.maximumCredit = image.U32(kMaximumCredit);
    v.priceMode = Choice(image.U8(kPriceMode), 3);
    v.vendMode = Choice(image.U8(kVendMode), 3);
    v.multiDelay = image.U16(kMultiVendDelay);
    v.timeVendLimit = image.U16(kTimeVendLimit);
    v.changeOptimization = image.U8(kChangeOptimization) != 0 ? 1 : 0;
    v.reportLevel = image.U8(kReportLevel) != 0 ? 1 : 0;
    v.mdbLevel = Choice(image.U8(kMdbLevel), 2, 2);
    v.currencyCode = image.U16(kCurrencyCode);
    return v;
}

void StoreProtocols(CKGImage& image, const KGProtocols& v) {
    // These two check boxes are always rewritten as 0 or 1, unlike the two stored through
    // StoreState below.
    image.SetU8(kDisplayPrice, static_cast<std::uint8_t>(v.displayPrice));
    image.SetU8(kEscrow, static_cast<std::uint8_t>(v.escrow));
    StoreChoice(image, kOverpay, v.overpay);
    image.SetU32(kMaximumCredit, v.maximumCredit);
    StoreChoice(image, kPriceMode, v.priceMode);
    StoreChoice(image, kVendMode, v.vendMode);
    image.SetU16(kMultiVendDelay, static_cast<std::uint16_t>(v.multiDelay));
    image.SetU16(kTimeVendLimit, static_cast<std::uint16_t>(v.timeVendLimit));
    StoreState(image, kChangeOptimization, v.changeOptimization);
    StoreState(image, kReportLevel, v.reportLevel);
    StoreChoice(image, kMdbLevel, v.mdbLevel, 2);
    image.SetU16(kCurrencyCode, static_cast<std::uint16_t>(v.currencyCode));
}

} // namespace cambiora
