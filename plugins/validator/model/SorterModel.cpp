/*
 * Holds the Sorting page: each coin's sorter path, the override status, the default path and the
 * custom separator's actuation bits and times. Reading keeps paths, actuation and times both as
 * read and as edited. Writing sends these three only where the edited copy differs from the read
 * one, but it always sends the override status and the default path. How many coins and path
 * positions take part depends on the model class and on the 64-coin setting in the context.
 */
#include "model/SorterModel.h"

#include <algorithm>
#include <cstddef>

#include "model/ModelClass.h"
#include "serilon/Serilon.h"

namespace qv4hd {
namespace {

// The bits of an exit's actuation byte the page shows: Ch 5, Ch 6 and Ch 7.
constexpr unsigned kActuationBits = 0x07;

} // namespace

std::size_t SorterReadCount(const PageContext& context) {
    // A change-giver, or any validator with the 64-coin setting, reads 64 coins; every other
    // validator reads 16.
    return context.modelClass == kClassChangeGiver || context.sixtyFourCoins == 1 ? 64 : 16;
}

std::size_t SorterWriteCount(const PageContext& context) {
    // A professional validator without the 64-coin setting reads 16 coins but writes 64. Coins 17
    // to 64 are then sent only when they differ from what readPaths held before.
    return context.modelClass == kClassProfessional || context.modelClass == kClassChangeGiver ||
                   context.sixtyFourCoins == 1
               ? 64
               : 16;
}

std::size_t SorterPathLength(const PageContext& context) {
    // Paths carry 8 positions on a professional validator or with the 64-coin setting, and 4
    // otherwise.
    return context.modelClass == kClassProfessional || context.sixtyFourCoins == 1 ? 8 : 4;
}

std::size_t SorterEditablePositions(const PageContext& context) {
    // A restricted validator writing 16 coins takes only the first position of each path; with the
    // 64-coin setting it takes 8.
    if (context.modelClass == kClassRestricted && SorterWriteCount(context) == 16) {
        return 1;
    }
    return SorterPathLength(context);
}

bool HasCustomSorter(const PageContext& context) {
    return context.modelClass != kClassRestricted && context.modelClass != kClassChangeGiver;
}

std::optional<SorterPath> DecodeSorterPathReply(const std::uint8_t* reply, std::uint32_t length) {
    // A reply of one to kSorterPositions bytes is accepted; the positions beyond it stay 0.
    if (length == 0 || length > kSorterPositions) {
        return std::nullopt;
    }
    SorterPath path{};
    std::copy(reply, reply + length, path.begin());
    return path;
}

std::optional<std::array<std::uint8_t, 8>> DecodeActuationReply(const std::uint8_t* reply,
                                                                std::uint32_t length) {
    if (length != kSorterExits) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 8> actuation{};
    std::copy(reply, reply + kSorterExits, actuation.begin());
    return actuation;
}

std::optional<std::array<std::uint16_t, 8>> DecodeSepTimesReply(const std::uint8_t* reply,
                                                                std::uint32_t length) {
    if (length != 2 * kSorterExits) {
        return std::nullopt;
    }
    std::array<std::uint16_t, 8> times{};
    for (std::size_t i = 0; i < kSorterExits; ++i) {
        // Each time is two big-endian bytes: 0x01 0x2C gives 300.
        times[i] = std::uint16_t(reply[2 * i] << 8 | reply[2 * i + 1]);
    }
    return times;
}

std::array<SortCell, kSorterPositions> SortCells(const SorterPath& path,
                                                 std::uint8_t overrideStatus) {
    std::array<SortCell, kSorterPositions> cells{};
    bool taken = false;
    for (std::size_t k = 0; k < kSorterPositions; ++k) {
        const std::uint8_t exit = path[k];
        // A position counts only for an exit from 1 to 8 whose bit is set in overrideStatus, where
        // exit n is bit n-1. The first such position is Taken and later ones are Plain. For
        // example, path {3, 5, 0, ...} with status 0x10 gives Blocked, Taken, then Blocked for the
        // rest.
        const bool enabled = exit >= 1 && exit <= 8 && (overrideStatus >> (exit - 1) & 1) != 0;
        if (!enabled) {
            cells[k] = SortCell::Blocked;
        } else if (!taken) {
            cells[k] = SortCell::Taken;
            taken = true;
        } else {
            cells[k] = SortCell::Plain;
        }
    }
    return cells;
}

bool CSorterModel::ReadFromDevice(const PageContext& context) {
    const std::uint8_t s = context.session;
    bool all = true;
    std::uint8_t reply[255];
    std::uint32_t length = 0;

    const std::size_t coins = SorterReadCount(context);
    // A stop ends the coin loop early, and the coins after it keep their earlier read values.
    for (std::size_t n = 1; n <= coins && !context.StopRequested(); ++n) {
        // A coin has one to eight exits; any other reply leaves its path as it was.
        const auto path = CCT_RequestSorterPaths(s, std::uint8_t(n), reply, &length) != 0
                              ? DecodeSorterPathReply(reply, length)
                              : std::nullopt;
        if (!path) {
            all = false;
            continue;
        }
        readPaths[n - 1] = *path;
    }
    // Edited paths are replaced by what was read, so unsaved edits are dropped at every read.
    paths = readPaths;
    if (context.StopRequested()) {
        return false;
    }

    std::uint8_t value = 0;
    if (CCT_RequestSorterOverrideStatus(s, &value) != 0) {
        overrideStatus = value;
    } else {
        all = false;
    }
    if (CCT_RequestDefaultSorterPath(s, &value) != 0) {
        defaultPath = value;
    } else {
        all = false;
    }

    // For a change-giver the separator reads are skipped, and actuation and times keep their
    // earlier values.
    if (context.modelClass == kClassChangeGiver) {
        return all;
    }
    const auto readActuationReply = CCT_CustomReadCustomSepActuation(s, reply, &length) != 0
                                        ? DecodeActuationReply(reply, length)
                                        : std::nullopt;
    if (readActuationReply) {
        readActuation = *readActuationReply;
        actuation = readActuation;
    } else {
        all = false;
    }
    const auto readTimesReply = CCT_CustomReadCustomSepTimes(s, reply, &length) != 0
                                    ? DecodeSepTimesReply(reply, length)
                                    : std::nullopt;
    if (readTimesReply) {
        readTimes = *readTimesReply;
        times = readTimes;
    } else {
        all = false;
    }
    return all;
}

bool CSorterModel::WriteToDevice(const PageContext& context) {
    const std::uint8_t s = context.session;
    bool all = true;
    const std::size_t coins = SorterWriteCount(context);
    const std::size_t pathLength = SorterPathLength(context);

    // Positions the device does not take from this write (beyond the bytes sent; all but the
    // first on a restricted validator with 16 coins) keep what was read.
    const std::size_t editable = SorterEditablePositions(context);
    // Every one of the kSorterCoins paths gets the read tail, not only the coins that are written.
    for (std::size_t n = 0; n < kSorterCoins; ++n) {
        std::copy(readPaths[n].begin() + std::ptrdiff_t(editable), readPaths[n].end(),
                  paths[n].begin() + std::ptrdiff_t(editable));
    }
    for (std::size_t n = 1; n <= coins; ++n) {
        // Only paths that differ from the read ones are sent, each with pathLength bytes.
        if (paths[n - 1] != readPaths[n - 1] && !Exchange(context, [&] {
                return CCT_ModifySorterPaths(s, std::uint8_t(n), paths[n - 1].data(),
                                             std::uint32_t(pathLength)) != 0;
            })) {
            all = false;
        }
    }
    // Exchange is evaluated before `all`, so an earlier failure does not stop these commands from
    // being sent.
    all =
        Exchange(context, [&] { return CCT_ModifySorterOverrideStatus(s, overrideStatus) != 0; }) &&
        all;
    all =
        Exchange(context, [&] { return CCT_ModifyDefaultSorterPath(s, defaultPath) != 0; }) && all;

    // Without a custom sorter (the restricted class and change-givers), nothing more is sent, even
    // though a restricted validator did read actuation and times.
    if (!HasCustomSorter(context)) {
        return all;
    }
    // The page sets only the three solenoid bits of each exit; the others keep what was read.
    for (std::size_t e = 0; e < kSorterExits; ++e) {
        // For example, a read value of 0xF0 with an edited 0x05 gives 0x05 | 0xF0 = 0xF5.
        actuation[e] =
            std::uint8_t((actuation[e] & kActuationBits) | (readActuation[e] & ~kActuationBits));
    }
    if (actuation != readActuation) {
        all = Exchange(context,
                       [&] {
                           return CCT_CustomWriteCustomSepActuation(s, actuation.data(),
                                                                    kSorterExits) != 0;
                       }) &&
              all;
    }
    if (times != readTimes) {
        std::uint8_t wire[2 * kSorterExits];
        for (std::size_t i = 0; i < kSorterExits; ++i) {
            // Times go out big-endian, the reverse of DecodeSepTimesReply: 300 becomes 0x01 0x2C.
            wire[2 * i] = std::uint8_t(times[i] >> 8);
            wire[2 * i + 1] = std::uint8_t(times[i]);
        }
        all = Exchange(context,
                       [&] { return CCT_CustomWriteCustomSepTimes(s, wire, sizeof wire) != 0; }) &&
              all;
    }
    return all;
}

std::unique_ptr<CQV7PageModel> CSorterModel::Clone() const {
    // The copy carries the read values along with the edited ones.
    return std::make_unique<CSorterModel>(*this);
}

} // namespace qv4hd
