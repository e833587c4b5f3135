#include "pluginsupport/CurrencyList.h"

#include "pluginsupport/AnsiText.h"

#include <fstream>
#include <iterator>

std::vector<std::string> ReadCurrencyList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r' && end != bytes.size()) {
            line.remove_suffix(1);
        }
        lines.push_back(Windows1252ToUtf8(line));
        start = next;
    }
    return lines;
}

std::string ReadTextLine(const std::string& path, std::size_t index) {
    const std::vector<std::string> lines = ReadCurrencyList(path);
    return index < lines.size() ? lines[index] : std::string();
}
