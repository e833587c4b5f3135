// The Channels page's values and exchanges: the 64 acceptance channels as read and as edited,
// the channel database versions, the page's editing operations (reset, copy) and the check for
// channels of different coins whose windows overlap. No Qt; the exchanges run with the
// window's device lock held.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "files/ChannelRecord.h"
#include "model/DataUtils.h"
#include "model/PageModel.h"

namespace qv4hd {

// The extended database version in host order: version number, day, month, the stored year
// byte (year minus the base year).
struct DatabaseVersionExt {
    std::uint16_t version = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;

    bool operator==(const DatabaseVersionExt&) const = default;
};

// What the cells of a channel take: a limit 0..65535, a coin 0..127 (bit 7 of its byte is the
// disabled flag).
inline constexpr std::uint32_t kMaxLimitValue = 0xFFFF;
inline constexpr std::uint32_t kMaxCoinValue = 0x7F;

inline bool ChannelEnabled(const ChannelRecord& r) {
    return (r.coin & 0x80) == 0;
}
inline std::uint8_t ChannelCoin(const ChannelRecord& r) {
    return r.coin & 0x7F;
}
inline bool ChannelFake(const ChannelRecord& r) {
    return (r.options & 0x01) != 0;
}
// The channel as its grid row shows it: limits, coin (0..127), "En.", "Fake". The option bits
// other than bit 0 are kept from `record`.
struct ChannelRow {
    std::array<std::uint32_t, kChannelLimits> limits{};
    std::uint32_t coin = 0;
    bool enabled = false;
    bool fake = false;
};
ChannelRow RowOf(const ChannelRecord& record);
// A value beyond its cell's range is held at the cell's largest value.
ChannelRecord RecordOf(const ChannelRow& row, const ChannelRecord& record);

// The extended version reply: its first five bytes, nothing when shorter.
std::optional<DatabaseVersionExt> DecodeDatabaseVersionReply(const std::uint8_t* reply,
                                                             std::uint32_t length);
// "%3u" and "%5u - %2d/%2d/%4d" (year = stored byte + base year).
std::string DatabaseVersionText(std::uint8_t version);
std::string DatabaseVersionExtText(const DatabaseVersionExt& ext, std::uint16_t baseYear);

// One measure's windows [infA, supA] and [infB, supB] overlap.
bool WindowsOverlap(std::uint16_t infA, std::uint16_t supA, std::uint16_t infB, std::uint16_t supB);
// The pair is looked at: different coin bytes, both enabled, both coins 1..64, neither a fake.
bool PairChecked(const ChannelRecord& a, const ChannelRecord& b);
// All ten measures overlap.
bool ChannelsOverlap(const ChannelRecord& a, const ChannelRecord& b);

// Shown one overlapping pair (channels i < j, 1-based, their edited records): true (OK) with
// the records as the user left them, false (Cancel) ends the check.
using OverlapResolver =
    std::function<bool(std::uint8_t i, std::uint8_t j, ChannelRecord& a, ChannelRecord& b)>;
// Passes over channels 1..62 until one finds no overlapping pair (true) or the user cancels
// (false). Records taken back on OK replace `edited`'s.
bool CheckOverlaps(ChannelSet& edited, const OverlapResolver& resolve);

// Every byte of channel c (1..62) 0xFF; all 62; target becomes a copy of source.
void ResetChannel(ChannelSet& edited, std::uint8_t channel);
void ResetAllChannels(ChannelSet& edited);
void CopyChannel(ChannelSet& edited, std::uint8_t source, std::uint8_t target);

class CChannelsModel : public CQV7PageModel {
public:
    bool ReadFromDevice(const PageContext& context) override;
    // Uploads the channels 1..62 whose edited record differs from the read one, then stamps
    // the database version with `today` once when any was sent. Nothing for model class 3.
    bool WriteToDevice(const PageContext& context) override;
    std::unique_ptr<CQV7PageModel> Clone() const override;

    // Reads channel c (1..64) again; a 42-byte reply becomes both its records and is returned
    // (nothing for a failed request or another length).
    std::optional<ChannelRecord> ReloadChannel(std::uint8_t session, std::uint8_t channel);

    ChannelSet read = AllBlank();
    ChannelSet edited = AllBlank();
    std::uint8_t databaseVersion = 0;
    DatabaseVersionExt databaseVersionExt;
    // The date of the database-version stamp (tests fix it).
    std::function<Date()> today = [] { return Today(); };

private:
    static ChannelSet AllBlank();
};

} // namespace qv4hd
