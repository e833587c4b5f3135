/*
 * Reads and writes the black-list text file. FormatBlackListFile writes the count line and then
 * one serial per line. ParseBlackListFile reads them back through LineReader, which yields each
 * line without its CR LF, and ParseNumber, which takes one unsigned 32-bit decimal. Any failure
 * returns a Refused content that carries only the error and its line. Load and Save wrap the parse
 * and the format around the settings file helpers.
 */
#include "files/BlackListFile.h"

#include <optional>

#include "files/SettingsFile.h"

namespace tolvane {
namespace {

// No reader lists the serial 0: a legacy reader's list ends there.
constexpr std::uint32_t kNoSerial = 0;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits at LF; a CR before the LF belongs to the line end.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // Text ending in LF yields no empty last line, since the position then lies at the end; text
    // without a final LF still yields its last line; empty text yields nothing.
    std::optional<std::string_view> Next() {
        if (pos_ >= text_.size()) {
            return std::nullopt;
        }
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return line;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Leading blanks, decimal digits, then (when `wholeLine`) nothing but blanks. Nothing when
// there is no digit or the value does not fit 32 bits.
std::optional<std::uint32_t> ParseNumber(std::string_view line, bool wholeLine) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) {
        ++i;
    }
    const std::size_t first = i;
    std::uint64_t value = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        // The check after each digit keeps the value at most 0xFFFFFFFF before the next multiply,
        // so the 64-bit value never overflows: 4294967295 is accepted and 4294967296 is refused.
        value = value * 10 + static_cast<std::uint64_t>(line[i] - '0');
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
        ++i;
    }
    // No digit at all, as with a sign, a letter or an empty line, gives nothing.
    if (i == first) {
        return std::nullopt;
    }
    if (wholeLine) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i != line.size()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

BlackListFileContent Refused(BlackListFileError error, std::size_t line) {
    BlackListFileContent content;
    content.error = error;
    content.line = line;
    return content;
}

} // namespace

std::string FormatBlackListFile(const std::vector<std::uint32_t>& serials) {
    std::string text = std::to_string(serials.size()) + "\r\n";
    for (std::uint32_t serial : serials) {
        text += std::to_string(serial);
        text += "\r\n";
    }
    return text;
}

BlackListFileContent ParseBlackListFile(std::string_view text, std::size_t capacity,
                                        std::uint32_t readerEndMark) {
    LineReader lines(text);
    const auto first = lines.Next();
    // The count line may carry more after its number, as the files always could.
    const auto count = first ? ParseNumber(*first, false) : std::nullopt;
    if (!count) {
        return Refused(BlackListFileError::BadCount, 1);
    }
    BlackListFileContent content;
    const std::size_t announced = *count;
    const std::size_t loaded = announced < capacity ? announced : capacity;
    content.leftOut = announced - loaded;
    content.serials.reserve(loaded);
    for (std::size_t i = 0; i < loaded; ++i) {
        const std::size_t lineNumber = i + 2;
        const auto line = lines.Next();
        const auto serial = line ? ParseNumber(*line, true) : std::nullopt;
        if (!serial || *serial == kNoSerial || *serial == readerEndMark) {
            return Refused(BlackListFileError::BadSerial, lineNumber);
        }
        content.serials.push_back(*serial);
    }
    // Lines after the loaded serials are not read, so extra lines never refuse the file.
    return content;
}

BlackListFileContent LoadBlackListFile(const std::string& path, std::size_t capacity,
                                       std::uint32_t readerEndMark) {
    const auto bytes = ReadSettingsFileBytes(path);
    if (!bytes) {
        return Refused(BlackListFileError::CannotOpen, 0);
    }
    return ParseBlackListFile(*bytes, capacity, readerEndMark);
}

bool SaveBlackListFile(const std::string& path, const std::vector<std::uint32_t>& serials,
                       std::string* error) {
    return SaveSettingsText(path, FormatBlackListFile(serials), error);
}

} // namespace tolvane
