// What the parallel settings dialogs share when they take a typed entry. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// A typed entry that was not taken as it stood: the range to name in the message ("Enter an
// integer between %1 and %2." for times, "Enter a number between %1 and %2." for amounts).
struct ParallelEntryRefusal {
    std::string minimum;
    std::string maximum;
};

// The 16-bit range of the reader's times, as the message names it.
ParallelEntryRefusal WordRange();

// A whole unsigned decimal number as typed (blanks around it allowed); nothing for any other
// text. Values far beyond 16 bits are kept large enough to be refused.
std::optional<std::uint64_t> UnsignedEntry(std::string_view text);

} // namespace tolvane
