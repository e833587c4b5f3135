/*
 * Converts channel records to grid rows and back, decodes and formats the channel database
 * versions, finds pairs of channels of different coins whose acceptance windows overlap, and moves
 * the page's channels between the device and the model. ReadFromDevice fills `read` and then
 * copies it into `edited`, so right after a read no channel differs. WriteToDevice uploads only
 * channels whose `edited` record differs from `read` and copies each accepted upload into `read`,
 * so a remaining difference always marks a change still to be written. ReloadChannel refreshes one
 * channel in both sets, and the free editing helpers change only `edited`.
 */
#include "model/ChannelsModel.h"

#include <algorithm>
#include <cstdio>

#include "model/ChannelExchange.h"
#include "model/ModelClass.h"
#include "serilon/Serilon.h"

namespace qv4hd {

// Limits are widened to 32 bits for the grid. The coin loses bit 7, "En." is bit 7 clear, and
// "Fake" is option bit 0.
ChannelRow RowOf(const ChannelRecord& record) {
    ChannelRow row;
    std::copy(record.limits.begin(), record.limits.end(), row.limits.begin());
    row.coin = ChannelCoin(record);
    row.enabled = ChannelEnabled(record);
    row.fake = ChannelFake(record);
    return row;
}

// Starts from `record`, so every field the row does not carry is kept. For example, a limit typed
// as 70000 is stored as 65535, and coin 200 with "En." off becomes 127 | 0x80 = 0xFF.
ChannelRecord RecordOf(const ChannelRow& row, const ChannelRecord& record) {
    ChannelRecord r = record;
    for (std::size_t k = 0; k < kChannelLimits; ++k) {
        r.limits[k] = static_cast<std::uint16_t>(std::min(row.limits[k], kMaxLimitValue));
    }
    r.coin = static_cast<std::uint8_t>(std::min(row.coin, kMaxCoinValue));
    if (!row.enabled) {
        r.coin |= 0x80;
    }
    // Only option bit 0 is set or cleared; the other option bits pass through unchanged.
    r.options = static_cast<std::uint8_t>(row.fake ? (r.options | 0x01) : (r.options & ~0x01));
    return r;
}

// The version is big-endian: bytes 0x01 0x2C give 300. Bytes past the fifth are ignored.
std::optional<DatabaseVersionExt> DecodeDatabaseVersionReply(const std::uint8_t* reply,
                                                             std::uint32_t length) {
    if (length < kDatabaseVersionSize) {
        return std::nullopt;
    }
    DatabaseVersionExt ext;
    ext.version = static_cast<std::uint16_t>(reply[0] << 8 | reply[1]);
    ext.day = reply[2];
    ext.month = reply[3];
    ext.year = reply[4];
    return ext;
}

// Eight bytes hold any byte value ("255") plus the terminator. Shorter values are padded on the
// left, so 7 becomes "  7".
std::string DatabaseVersionText(std::uint8_t version) {
    char text[8];
    std::snprintf(text, sizeof text, "%3u", unsigned(version));
    return text;
}

// With version 300, day 5, month 3, a year byte of 24 and a base year of 2000, the text is "  300
// -  5/ 3/2024".
std::string DatabaseVersionExtText(const DatabaseVersionExt& ext, std::uint16_t baseYear) {
    char text[40];
    std::snprintf(text, sizeof text, "%5u - %2d/%2d/%4d", unsigned(ext.version), int(ext.day),
                  int(ext.month), int(ext.year) + int(baseYear));
    return text;
}

// Either end of A lying inside B covers a partial overlap and A inside B. The third test covers B
// inside A. For example, [10,20] and [12,15] match only through the third test, while [10,20] and
// [21,30] match none of them.
bool WindowsOverlap(std::uint16_t infA, std::uint16_t supA, std::uint16_t infB,
                    std::uint16_t supB) {
    const auto inside = [infB, supB](std::uint16_t v) { return v >= infB && v <= supB; };
    return inside(supA) || inside(infA) || (infB >= infA && supA >= supB);
}

// The raw coin bytes are compared, but both channels must be enabled, so bit 7 is clear in both
// and this amounts to comparing coin numbers. Coin 0 and coins above 64 are never checked.
bool PairChecked(const ChannelRecord& a, const ChannelRecord& b) {
    const auto coinInRange = [](const ChannelRecord& r) {
        return ChannelCoin(r) >= 1 && ChannelCoin(r) <= 64;
    };
    return a.coin != b.coin && ChannelEnabled(a) && ChannelEnabled(b) && coinInRange(a) &&
           coinInRange(b) && !ChannelFake(a) && !ChannelFake(b);
}

// The limits are stored as (inf, sup) pairs, one pair per measure, at 2m and 2m+1. A single
// measure whose windows are apart is enough to separate the channels, and the loop stops there.
bool ChannelsOverlap(const ChannelRecord& a, const ChannelRecord& b) {
    for (std::size_t m = 0; m < kChannelLimits / 2; ++m) {
        if (!WindowsOverlap(a.limits[2 * m], a.limits[2 * m + 1], b.limits[2 * m],
                            b.limits[2 * m + 1])) {
            return false;
        }
    }
    return true;
}

// Whole passes repeat because an accepted edit can create or remove overlaps elsewhere. The
// resolver works on copies, so only an OK writes them back. A Cancel keeps edits already accepted
// on earlier pairs. A pair accepted unchanged is found again on the next pass.
bool CheckOverlaps(ChannelSet& edited, const OverlapResolver& resolve) {
    for (;;) {
        bool found = false;
        for (std::size_t i = 0; i < kCoinChannels; ++i) {
            for (std::size_t j = i + 1; j < kCoinChannels; ++j) {
                if (!PairChecked(edited[i], edited[j]) || !ChannelsOverlap(edited[i], edited[j])) {
                    continue;
                }
                found = true;
                ChannelRecord a = edited[i];
                ChannelRecord b = edited[j];
                if (!resolve(std::uint8_t(i + 1), std::uint8_t(j + 1), a, b)) {
                    return false;
                }
                edited[i] = a;
                edited[j] = b;
            }
        }
        if (!found) {
            return true;
        }
    }
}

// A channel number of 0 or above kCoinChannels is ignored.
void ResetChannel(ChannelSet& edited, std::uint8_t channel) {
    if (channel >= 1 && channel <= kCoinChannels) {
        edited[channel - 1] = BlankChannel();
    }
}

void ResetAllChannels(ChannelSet& edited) {
    for (std::size_t c = 0; c < kCoinChannels; ++c) {
        edited[c] = BlankChannel();
    }
}

// If either number is out of range nothing changes; equal numbers copy a channel onto itself.
void CopyChannel(ChannelSet& edited, std::uint8_t source, std::uint8_t target) {
    if (source >= 1 && source <= kCoinChannels && target >= 1 && target <= kCoinChannels) {
        edited[target - 1] = edited[source - 1];
    }
}

// Default value of both `read` and `edited` before any device read.
ChannelSet CChannelsModel::AllBlank() {
    ChannelSet set;
    set.fill(BlankChannel());
    return set;
}

// A stop request returns at once: channels read so far are already in `read`, but `edited` is not
// refreshed. Otherwise `edited` is replaced wholesale, which drops any pending edits.
bool CChannelsModel::ReadFromDevice(const PageContext& context) {
    const std::uint8_t s = context.session;
    bool all = true;
    std::uint8_t reply[255];
    for (std::uint8_t c = 1; c <= kChannelCount; ++c) {
        if (context.StopRequested()) {
            return false;
        }
        // A reply of another length leaves the channel as it was without counting as failure.
        if (ReadChannelRecord(s, c, read[c - 1]) == ChannelRead::Failed) {
            all = false;
        }
    }
    edited = read;

    std::uint8_t version = 0;
    // A nonzero return is success; a failed request keeps the previous version and reports the
    // read as incomplete.
    if (CCT_RequestDatabaseVersion(s, &version) != 0) {
        databaseVersion = version;
    } else {
        all = false;
    }
    std::uint32_t length = 0;
    if (CCT_CustomReadDatabaseVersionExtended(s, reply, &length) != 0) {
        // A reply that is too short keeps the previous extended version without counting as a
        // failure.
        if (const auto ext = DecodeDatabaseVersionReply(reply, length)) {
            databaseVersionExt = *ext;
        }
    } else {
        all = false;
    }
    return all;
}

// The restricted model class reports success without sending anything.
bool CChannelsModel::WriteToDevice(const PageContext& context) {
    if (context.modelClass == kClassRestricted) {
        return true;
    }
    bool all = true;
    bool sent = false;
    for (std::uint8_t c = 1; c <= kCoinChannels; ++c) {
        if (edited[c - 1] == read[c - 1]) {
            continue;
        }
        sent = true;
        if (Exchange(context,
                     [&] { return UploadChannelRecord(context.session, c, edited[c - 1]); })) {
            // Matching `read` to the uploaded record keeps a later write from sending it again.
            read[c - 1] = edited[c - 1];
        } else {
            all = false; // kept as read: the next write sends it again
        }
    }
    // The stamp's own result does not affect the returned value.
    if (sent && !context.LineLost() && !context.StopRequested()) {
        // A change as well: sent only to the validator the uploads were for.
        SendGuarded(context.unit.get(), [&] {
            return StampDatabaseVersion(context.session, context.baseYear, today());
        });
    }
    return all;
}

// Allows numbers up to kChannelCount, not only the coin channels. A successful reply overwrites
// both records, discarding that channel's pending edit.
std::optional<ChannelRecord> CChannelsModel::ReloadChannel(std::uint8_t session,
                                                           std::uint8_t channel) {
    if (channel < 1 || channel > kChannelCount) {
        return std::nullopt;
    }
    ChannelRecord record;
    if (ReadChannelRecord(session, channel, record) != ChannelRead::Ok) {
        return std::nullopt;
    }
    read[channel - 1] = record;
    edited[channel - 1] = record;
    return record;
}

// The copy includes the `today` function, so a clone stamps the same date source.
std::unique_ptr<CQV7PageModel> CChannelsModel::Clone() const {
    return std::make_unique<CChannelsModel>(*this);
}

} // namespace qv4hd
