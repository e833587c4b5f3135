/*
 * Reads a file of names, one per line, stored as Windows-1252, and returns them as UTF-8.
 * ParseCurrencyList does the splitting and conversion, ReadCurrencyListFile adds the size-limited
 * file read, and the other two functions narrow that result.
 */
#include "pluginsupport/CurrencyList.h"

#include "pluginsupport/AnsiText.h"

#include "platform/whole_file.h"

std::vector<std::string> ParseCurrencyList(std::string_view bytes) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // A final LF ends the loop without adding an empty name, and empty input gives an empty list;
    // empty lines in between still become empty names.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        // Text mode turns CR LF into LF; a CR anywhere else belongs to the name.
        if (!lastLine && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        names.push_back(Windows1252ToUtf8(line));
        start = end + 1;
    }
    return names;
}

CurrencyListRead ReadCurrencyListFile(const std::string& path) {
    const platform::WholeFileResult read =
        platform::ReadWholeFile(path, kMaxCurrencyListBytes, platform::LinkRule::Follow);
    if (!read.bytes) {
        // The flag is true only when the file was too large; any other read failure gives no names
        // and false.
        return CurrencyListRead{std::nullopt, read.error == platform::WholeFileError::TooLarge};
    }
    return CurrencyListRead{ParseCurrencyList(*read.bytes), false};
}

std::optional<std::vector<std::string>> ReadCurrencyList(const std::string& path) {
    return ReadCurrencyListFile(path).names;
}

std::string ReadTextLine(const std::string& path, std::size_t index) {
    const auto names = ReadCurrencyList(path);
    // A failed read and an index past the end both give an empty string, the same result as an
    // empty line.
    return names && index < names->size() ? (*names)[index] : std::string();
}
