// The tolerance file of a calibration: a header line, then one line of twenty fields separated
// by ";" (A lower, A upper, B lower, ... L upper). A field is an amount, or a number followed
// by "%": that share of the bound's own value. Lines hold at most 254 characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv4hd {

inline constexpr std::size_t kToleranceFields = 20;

struct ToleranceAmount {
    bool percent = false;
    // An amount: its integer; a share: the number times 10^6 (exact, never a double).
    std::int64_t value = 0;

    // What this field takes off a lower bound or adds to an upper bound of value `bound`, as
    // a 16-bit unsigned number (a negative amount wraps round, as the device's tools do).
    std::uint16_t For(std::uint16_t bound) const;
};

struct ToleranceFile {
    std::vector<ToleranceAmount> fields; // the fields present, at most twenty
    bool complete = false;               // both lines there and twenty fields
};

// Parses the file's text (CR LF or LF; further lines ignored).
ToleranceFile ParseToleranceFile(std::string_view text);
// Reads and parses the file; nothing when it cannot be opened.
std::optional<ToleranceFile> ReadToleranceFile(const std::string& path);

} // namespace qv4hd
