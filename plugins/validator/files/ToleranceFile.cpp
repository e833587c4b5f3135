#include "files/ToleranceFile.h"

#include "files/FileIo.h"
#include "platform/decimal_text.h"

namespace qv4hd {
namespace {

constexpr std::size_t kLineLimit = 254;
// Only the first two lines count: a file far larger than that is not read whole.
constexpr std::size_t kReadLimit = 64 * 1024;
constexpr unsigned kShareDecimals = 6;

// The next line of `text` from `pos` (without its end), cut to the line limit.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) {
        return std::nullopt;
    }
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line.substr(0, kLineLimit);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The leading number of `field` (blanks, sign, digits, and with `fraction` a point and more
// digits); what follows is ignored and a field without one counts as 0.
std::string_view LeadingNumber(std::string_view field, bool fraction) {
    std::size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) {
        ++i;
    }
    const std::size_t start = i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        ++i;
        ++digits;
    }
    if (fraction && i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    return digits == 0 ? std::string_view{} : field.substr(start, i - start);
}

ToleranceAmount ParseField(std::string_view field) {
    ToleranceAmount amount;
    amount.percent = field.find('%') != std::string_view::npos;
    const std::string_view number = LeadingNumber(field, amount.percent);
    if (number.empty()) {
        return amount;
    }
    const auto value = platform::ParseScaledDecimal(number, amount.percent ? kShareDecimals : 0,
                                                    platform::DecimalRounding::TowardZero);
    amount.value = value.value_or(0);
    return amount;
}

} // namespace

std::uint16_t ToleranceAmount::For(std::uint16_t bound) const {
    if (!percent) {
        return static_cast<std::uint16_t>(value);
    }
    // number / 100 * bound, truncated toward zero.
    const std::int64_t scale = 100 * platform::PowerOfTen(kShareDecimals);
    return static_cast<std::uint16_t>(static_cast<__int128>(value) * bound / scale);
}

ToleranceFile ParseToleranceFile(std::string_view text) {
    ToleranceFile file;
    std::size_t pos = 0;
    if (!NextLine(text, pos)) {
        return file;
    }
    const auto line = NextLine(text, pos);
    if (!line) {
        return file;
    }
    std::size_t start = 0;
    while (file.fields.size() < kToleranceFields && start <= line->size()) {
        std::size_t end = line->find(';', start);
        if (end == std::string_view::npos) {
            end = line->size();
        }
        const std::string_view field = line->substr(start, end - start);
        if (end == line->size() && field.empty()) {
            break; // nothing after the last separator
        }
        file.fields.push_back(ParseField(field));
        start = end + 1;
    }
    file.complete = file.fields.size() == kToleranceFields;
    return file;
}

std::optional<ToleranceFile> ReadToleranceFile(const std::string& path) {
    const auto bytes = ReadFileBytes(path, kReadLimit);
    if (!bytes) {
        return std::nullopt;
    }
    return ParseToleranceFile(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

} // namespace qv4hd
