// S-record images for the update tests, written the way the firmware files are: an S0
// header, S1 records with CR LF line ends, an S9 record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fwtest {

inline std::string RecordLine(char type, std::uint16_t address, const std::uint8_t* data,
                              std::size_t n) {
    static const char d[] = "0123456789ABCDEF";
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(n + 3),
                                       static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address)};
    bytes.insert(bytes.end(), data, data + n);
    std::uint8_t sum = 0;
    for (auto b : bytes) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    bytes.push_back(static_cast<std::uint8_t>(~sum));
    std::string line = {'S', type};
    for (auto b : bytes) {
        line += d[b >> 4];
        line += d[b & 15];
    }
    return line + "\r\n";
}

inline std::string MakeS19(const std::vector<std::uint8_t>& image, std::uint16_t start,
                           std::size_t recordSize) {
    const std::uint8_t header[] = {'f', 'w'};
    std::string text = RecordLine('0', 0, header, sizeof header);
    for (std::size_t at = 0; at < image.size(); at += recordSize) {
        const std::size_t n = std::min(recordSize, image.size() - at);
        text += RecordLine('1', static_cast<std::uint16_t>(start + at), image.data() + at, n);
    }
    return text + RecordLine('9', 0, nullptr, 0);
}

// Bytes that are not all alike, with some 0xFF (which leave the end sums alone).
inline std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed = 7) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = i % 11 == 5 ? 0xFF : static_cast<std::uint8_t>(seed >> 16);
    }
    return v;
}

} // namespace fwtest
