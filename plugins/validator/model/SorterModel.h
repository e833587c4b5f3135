// The Sorting page's values: each coin's sorter exits in order of preference, which exits are
// enabled, the default exit and the custom sorter's solenoid outputs and times. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/PageModel.h"

namespace qv4hd {

inline constexpr std::size_t kSorterCoins = 64;
inline constexpr std::size_t kSorterPositions = 8;
inline constexpr std::size_t kSorterExits = 8;

using SorterPath = std::array<std::uint8_t, kSorterPositions>;

// Coins whose paths are read: 64 on a change-giver or with "64 Coins / 8 Paths", else 16.
std::size_t SorterReadCount(const PageContext& context);
// Coins whose paths are written: 64 also on a professional validator.
std::size_t SorterWriteCount(const PageContext& context);
// Path bytes sent per coin: 8 on a professional validator or with "64 Coins / 8 Paths", else 4.
std::size_t SorterPathLength(const PageContext& context);
// Positions of a coin's path a write can change: the path bytes sent, and only the first on a
// restricted validator with 16 coins.
std::size_t SorterEditablePositions(const PageContext& context);
// The custom sorter exists on professional and full validators only.
bool HasCustomSorter(const PageContext& context);

// Reply decoders: a coin's path (one to eight exits, the rest 0), the custom sorter's
// actuation (8 bytes) and times (8 big-endian words); nothing for any other length.
std::optional<SorterPath> DecodeSorterPathReply(const std::uint8_t* reply, std::uint32_t length);
std::optional<std::array<std::uint8_t, 8>> DecodeActuationReply(const std::uint8_t* reply,
                                                                std::uint32_t length);
std::optional<std::array<std::uint16_t, 8>> DecodeSepTimesReply(const std::uint8_t* reply,
                                                                std::uint32_t length);

// How a path cell shows which exit its coin really takes.
enum class SortCell : std::uint8_t {
    Plain,   // enabled, but an earlier exit takes the coin
    Blocked, // its exit is disabled (or no exit 1..8)
    Taken,   // the first enabled exit of the coin
};
std::array<SortCell, kSorterPositions> SortCells(const SorterPath& path,
                                                 std::uint8_t overrideStatus);
// With no exit enabled every coin goes the default path.
inline bool DefaultPathTaken(std::uint8_t overrideStatus) {
    return overrideStatus == 0;
}

class CSorterModel : public CQV7PageModel {
public:
    bool ReadFromDevice(const PageContext& context) override;
    bool WriteToDevice(const PageContext& context) override;
    std::unique_ptr<CQV7PageModel> Clone() const override;

    // As last read (written again by every page write until the next read) and as edited.
    std::array<SorterPath, kSorterCoins> readPaths{};
    std::array<SorterPath, kSorterCoins> paths{};
    std::uint8_t overrideStatus = 0; // bit n - 1: exit n enabled
    std::uint8_t defaultPath = 0;
    // Custom sorter: per exit, bit 0 Ch 5, bit 1 Ch 6, bit 2 Ch 7; and its time in ms.
    std::array<std::uint8_t, kSorterExits> readActuation{};
    std::array<std::uint8_t, kSorterExits> actuation{};
    std::array<std::uint16_t, kSorterExits> readTimes{};
    std::array<std::uint16_t, kSorterExits> times{};
};

} // namespace qv4hd
