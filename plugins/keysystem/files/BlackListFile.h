// The black-list text file: the number of entries on the first line ("%u"), then one key serial
// per line ("%lu"), in list order; every line ends with CR LF. No Qt.
//
// Reading is strict where a loose reading would put wrong serials on a reader: a serial line
// that is missing, holds anything but one unsigned 32-bit decimal number, or holds 0 or the
// list end mark of the reader it is loaded for (a ModBus reader's 0xFFFFFFFF, which a legacy
// reader stores as any other serial) refuses the whole file, as Add refuses those serials. A
// count above the page's capacity loads the first `capacity` entries and says how many were
// left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

enum class BlackListFileError {
    None,
    CannotOpen, // the file could not be read
    BadCount,   // the first line holds no count
    BadSerial,  // a serial line is missing, not a number, too large or an end mark
};

struct BlackListFileContent {
    BlackListFileError error = BlackListFileError::None;
    std::size_t line = 0;               // 1-based line of a BadCount or BadSerial
    std::vector<std::uint32_t> serials; // the loaded entries (empty on an error)
    std::size_t leftOut = 0;            // entries announced beyond the capacity
    bool Ok() const { return error == BlackListFileError::None; }
};

// The file's bytes for `serials`.
std::string FormatBlackListFile(const std::vector<std::uint32_t>& serials);

// Reads a file's text for a page that holds at most `capacity` entries, of a reader whose list
// ends at `readerEndMark`.
BlackListFileContent ParseBlackListFile(std::string_view text, std::size_t capacity,
                                        std::uint32_t readerEndMark);

// The same from a file; CannotOpen when it cannot be read.
BlackListFileContent LoadBlackListFile(const std::string& path, std::size_t capacity,
                                       std::uint32_t readerEndMark);

// Writes the file whole or not at all; false with the file and the reason in `error`.
bool SaveBlackListFile(const std::string& path, const std::vector<std::uint32_t>& serials,
                       std::string* error);

} // namespace tolvane
