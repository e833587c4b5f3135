// The memory image of a transponder key and the conversion of one 16-byte bank between
// device order (as the protocol managers hand it over) and image order (the order in which
// the key page reads its fields).
#pragma once

#include <array>
#include <cstdint>
#include <span>

using TransponderBank = std::array<std::uint8_t, 16>;

// Layout codes: which permutation converts a bank. Bank 3 uses the alternative layout when
// byte 7 of the bank-2 image (the key type) is 0xFE.
enum TransponderBankLayout : int {
    kLayoutBank2 = 0,     // bank 2
    kLayoutBank3 = 1,     // bank 3
    kLayoutBank4 = 2,     // bank 4
    kLayoutBank3Alt = 29, // bank 3 of a key whose type byte is 0xFE
};

inline constexpr std::uint8_t kAltBank3KeyType = 0xFE;
inline constexpr int kKeyTypeByte = 7; // in the bank-2 image

class CTransponderBanks {
public:
    CTransponderBanks() = default; // every bank starts zeroed
    virtual ~CTransponderBanks() = default;

    TransponderBank bank0{};    // raw reads and writes only
    TransponderBank bank1{};    // raw reads and writes only
    TransponderBank bank2{};    // image order by layout 0, or as a raw/configuration read stored it
    TransponderBank bank3{};    // image order by layout 1, or as a raw/configuration read stored it
    TransponderBank bank3Alt{}; // image order by layout 29 (key type 0xFE)
    TransponderBank bank4{};    // image order by layout 2, or as a raw/configuration read stored it
    TransponderBank bank5{};
    TransponderBank bank6{};
    TransponderBank bank7{};
};

// Converts the device-order `source` into image order in `image`. The source is not changed
// (it may be the same buffer as the destination). An unknown layout leaves `image` untouched
// and returns false.
bool DecodeBank(std::span<std::uint8_t, 16> image, int layout,
                std::span<const std::uint8_t, 16> source);

// Writes the device-order form of the image-order `image` into `device`, the exact inverse of
// DecodeBank. The image is not changed. An unknown layout leaves `device` untouched and
// returns false.
bool EncodeBank(std::span<const std::uint8_t, 16> image, int layout,
                std::span<std::uint8_t, 16> device);
