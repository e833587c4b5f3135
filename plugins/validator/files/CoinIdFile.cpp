#include "files/CoinIdFile.h"

#include "files/FileIo.h"

#include <string>
#include <string_view>

namespace qv4hd {

namespace {

// 64 lines of six bytes; what lies beyond this is never a coin's.
constexpr std::size_t kCoinIdReadLimit = 64 * 1024;

// What of an identifier a line of the file carries: up to its zero byte, and up to a line
// break the validator may hold (written, it would end the line and move every later coin's).
std::string_view LineOf(const CoinId& id) {
    const std::string_view bytes(id.data(), kCoinIdSize);
    return bytes.substr(0, bytes.find_first_of(std::string_view("\0\n", 2)));
}

} // namespace

std::string FormatCoinIdFile(const std::array<CoinId, kCoinCount>& ids) {
    std::string out;
    out.reserve(kCoinCount * (kCoinIdSize + 2));
    for (const CoinId& id : ids) {
        out += LineOf(id);
        out += "\r\n";
    }
    return out;
}

void ParseCoinIdFile(std::string_view bytes, std::array<CoinId, kCoinCount>& ids) {
    std::size_t pos = 0;
    for (std::size_t coin = 0; coin < kCoinCount && pos < bytes.size(); ++coin) {
        std::size_t end = bytes.find('\n', pos);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        pos = next;
        // The file holds an identifier up to its zero byte or line break: a line that is what
        // it held loads back to the same six bytes rather than completed with blanks.
        if (line.size() < kCoinIdSize && LineOf(ids[coin]) == line) {
            continue;
        }
        CoinId id;
        id.fill(' ');
        for (std::size_t i = 0; i < kCoinIdSize && i < line.size(); ++i) {
            id[i] = line[i];
        }
        ids[coin] = id;
    }
}

bool LoadCoinIdFile(const std::string& path, std::array<CoinId, kCoinCount>& ids) {
    const auto bytes = ReadFileBytes(path, kCoinIdReadLimit);
    if (!bytes) {
        return false;
    }
    ParseCoinIdFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                    ids);
    return true;
}

} // namespace qv4hd
