/*
 * Reads an EVA-DTS audit file for the report. The first use opens the file through links, locks it
 * exclusively without waiting, loads it whole, splits it into line spans and indexes those lines
 * by segment, the text before the first '*'. Queries go through a cursor, next_: FindLine takes
 * the k-th line of an id at or after it, with per-id line lists cached, and the field readers pick
 * fields by counting '*'. Amounts are scaled by the decimals that ReadCurrency takes from ID4 and
 * shown with the user's decimal separator. Validate checks the framing lines, the G85 checksum and
 * the SE line count, and errno values become text causes.
 */
#include "files/EvaDtsAuditFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/file.h>
#include <unistd.h>

#include "files/EvaDtsCrc.h"
#include "model/Money.h"
#include "platform/decimal_text.h"
#include "platform/regular_file.h"
#include "platform/whole_file.h"

namespace cambiora {

namespace {

// These are exact texts that ValidateLines demands as the first, second and last lines; no
// trailing spaces are allowed.
constexpr std::string_view kHeaderLine = "DXS*VLM*VA*V0/6*1";
constexpr std::string_view kStartLine = "ST*001*0001";
constexpr std::string_view kTrailerLine = "DXE*1*1";
constexpr int kDefaultDecimals = 2;
constexpr int kMaxDecimals = 9;

// Causes are text ids from kIdsFileCauseFirst up to, but not including, kIdsFileCauseUnknown. Any
// index at or beyond this count is shown as unknown.
constexpr int kCauseCount = static_cast<int>(kIdsFileCauseUnknown - kIdsFileCauseFirst);

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The leading decimal number of a text as the C library's atoi reads it, kept within int.
int LeadingInt(std::string_view text) {
    const std::string_view number = LeadingNumber(text);
    // Only the integer part before any '.' is parsed, toward zero, and the value is clamped to int
    // range. A text without a leading number gives 0.
    const auto value = platform::ParseScaledDecimal(number.substr(0, number.find('.')), 0,
                                                    platform::DecimalRounding::TowardZero);
    if (!value) {
        return 0;
    }
    return static_cast<int>(std::clamp<std::int64_t>(*value, -2147483647 - 1, 2147483647));
}

// The digits at the front of a text as an unsigned number; stops at the first non-digit.
std::uint64_t LeadingDigits(std::string_view text) {
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Once past 10^12 the value stops growing, which avoids overflow. Such a count can never
        // equal the line count, so the SE check fails as it should.
        if (value > 1'000'000'000'000ULL) {
            return value; // far beyond any line count
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// `n` stays within 0 to kMaxDecimals in practice, since ReadCurrency keeps decimals_ there; 10^9
// fits easily in 64 bits.
std::int64_t Pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// `count` / `divisor` rounded half away from zero.
std::int64_t DivideRounded(std::int64_t count, std::int64_t divisor) {
    // Example: 125 / 10 gives q 12 and r 5; since 2·5 ≥ 10 the result is 13. For -125, q is -12
    // and r is -5, giving -13.
    std::int64_t q = count / divisor;
    const std::int64_t r = count % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor) {
        q += count < 0 ? -1 : 1;
    }
    return q;
}

std::string_view Clip(std::string_view text, std::size_t pos, std::size_t len) {
    // An offset past the end gives an empty view; string_view::substr would throw instead.
    return pos >= text.size() ? std::string_view{} : text.substr(pos, len);
}

std::string_view LastTwo(std::string_view text) {
    return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

} // namespace

// Gives an index into the cause texts: 0 for no error, and 1 for any errno not listed.
int FileErrorCauseOf(int errnoValue) {
    switch (errnoValue) {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
        return 4;
    case EACCES:
        return 5;
    case EIO:
        return 10;
    case EWOULDBLOCK:
        return 11;
    case ENOSPC:
        return 13;
    default:
        return 1;
    }
}

std::string FileErrorCauseText(int cause, const TextLookup& texts) {
    if (cause < 0 || cause >= kCauseCount) {
        return texts(kIdsFileCauseUnknown);
    }
    return texts(kIdsFileCauseFirst + static_cast<std::uint32_t>(cause));
}

std::string UserDecimalSeparator() {
    // The empty name takes the numeric locale from the environment. On failure the separator is
    // empty, which LocalizeDecimalPoint treats as leaving '.' unchanged.
    const locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) {
        return {};
    }
    std::string separator;
    if (const char* radix = ::nl_langinfo_l(RADIXCHAR, loc); radix != nullptr && *radix != 0) {
        // The first character, whole: a UTF-8 sequence is not cut.
        std::size_t len = 1;
        const auto lead = static_cast<unsigned char>(radix[0]);
        if (lead >= 0xC0) {
            // The lead byte gives the sequence length: from 0xF0 four bytes, from 0xE0 three,
            // otherwise two. The min below guards against a radix string shorter than its lead
            // byte promises.
            len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        }
        separator.assign(radix, std::min(len, std::string_view(radix).size()));
    }
    ::freelocale(loc);
    return separator;
}

void LocalizeDecimalPoint(std::string& text, std::string_view separator) {
    // Example: "1.50" with separator "," becomes "1,50". Every '.' is replaced, not only the
    // first.
    if (separator.empty() || separator == ".") {
        return;
    }
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '.') {
            out += separator;
        } else {
            out += c;
        }
    }
    text = std::move(out);
}

CEvaDtsAuditFile::CEvaDtsAuditFile(std::string path, std::optional<std::string> decimalSeparator)
    : path_(std::move(path)),
      separator_(decimalSeparator ? *decimalSeparator : UserDecimalSeparator()) {}

CEvaDtsAuditFile::~CEvaDtsAuditFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Records the cause and returns false, so that callers can write `return Fail(...)`.
bool CEvaDtsAuditFile::Fail(int errnoValue) {
    cause_ = FileErrorCauseOf(errnoValue);
    return false;
}

bool CEvaDtsAuditFile::EnsureStream() {
    if (fd_ >= 0) {
        // The file is opened only once. A load that failed is remembered in loadError_, so later
        // calls fail with the same cause without reading again. A failed open leaves fd_ negative,
        // so the next call tries again.
        return loaded_ || Fail(loadError_);
    }
    platform::CRegularFile file;
    if (!file.Open(path_, O_RDONLY, platform::LinkRule::Follow)) { // the user's chosen file
        return Fail(file.ErrorNumber());
    }
    const int fd = file.Release();
    // Exclusive sharing: nobody may write the file while the report reads it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // An interrupted lock attempt is reported as a busy file.
        const int error = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        return Fail(error);
    }
    fd_ = fd;
    return Load();
}

bool CEvaDtsAuditFile::Load() {
    platform::WholeFileResult read = platform::ReadWholeFd(fd_, kMaxAuditFileBytes);
    if (!read.bytes) {
        // A read that failed without an errno is reported as an I/O error.
        loadError_ = read.errorNumber != 0 ? read.errorNumber : EIO;
        return Fail(loadError_);
    }
    content_ = std::move(*read.bytes);
    // Lines end at LF; a CR before it is dropped; a last line without its end still counts.
    std::size_t pos = 0;
    while (pos < content_.size()) {
        const std::size_t lf = content_.find('\n', pos);
        std::size_t end = lf == std::string::npos ? content_.size() : lf;
        // A CR is dropped only before an LF, so a last line without an LF keeps its CR. Example:
        // "A\r\nB" gives the spans "A" and "B"; an empty line gives a span of length 0.
        if (lf != std::string::npos && end > pos && content_[end - 1] == '\r') {
            --end;
        }
        lines_.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(end - pos)});
        pos = lf == std::string::npos ? content_.size() : lf + 1;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = LineAt(i);
        // A line without '*' is its own segment. Lines are visited in order, so each segment's
        // list stays ascending.
        const std::string_view segment = line.substr(0, line.find('*'));
        auto it = segments_.find(segment);
        if (it == segments_.end()) {
            it = segments_.emplace(std::string(segment), std::vector<std::size_t>{}).first;
        }
        it->second.push_back(i);
    }
    loaded_ = true;
    return true;
}

std::string_view CEvaDtsAuditFile::LineAt(std::size_t index) const {
    return std::string_view(content_).substr(lines_[index].begin, lines_[index].length);
}

const std::vector<std::size_t>& CEvaDtsAuditFile::LinesOf(std::string_view id) {
    if (const auto cached = byId_.find(std::string(id)); cached != byId_.end()) {
        return cached->second;
    }
    std::vector<std::size_t> found;
    // Any segment that starts with `id` matches, so "CA1" also collects the lines of "CA10" and
    // "CA15". The segments are merged and sorted back into file order.
    if (id.find('*') == std::string_view::npos) {
        // A line begins with `id` exactly when its segment does, `id` holding no separator.
        for (auto it = segments_.lower_bound(id);
             it != segments_.end() && StartsWith(it->first, id); ++it) {
            found.insert(found.end(), it->second.begin(), it->second.end());
        }
        std::sort(found.begin(), found.end());
    } else {
        // An id containing '*' can reach past the segment, so it is matched against every whole
        // line.
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (StartsWith(LineAt(i), id)) {
                found.push_back(i);
            }
        }
    }
    // Results are cached per id for the life of the loaded file, including empty results.
    return byId_.emplace(std::string(id), std::move(found)).first->second;
}

bool CEvaDtsAuditFile::ReadLine(std::string& line) {
    line.clear();
    // Reads sequentially from the cursor and returns false at the end, or before any load.
    if (!loaded_ || next_ >= lines_.size()) {
        return false;
    }
    line.assign(LineAt(next_++));
    return true;
}

void CEvaDtsAuditFile::Rewind() {
    next_ = 0;
}

bool CEvaDtsAuditFile::Open() {
    cause_.reset();
    if (!EnsureStream()) {
        return false;
    }
    std::string line;
    // Reading the first line only checks that the file holds at least one line; the cursor stays
    // behind it.
    return ReadLine(line);
}

bool CEvaDtsAuditFile::Validate() {
    cause_.reset();
    if (!EnsureStream()) {
        return false;
    }
    Rewind();
    return ValidateLines();
}

bool CEvaDtsAuditFile::ValidateLines() {
    std::string line;
    if (!ReadLine(line) || line != kHeaderLine) {
        return false;
    }
    if (!ReadLine(line) || line != kStartLine) {
        return false;
    }
    Crc16Params crc; // polynomial 0x8005, reflected, from 0, no final exclusive-or
    // The checksum covers the ST line and every line after it up to the one before G85. Each line
    // is followed by CR LF, whatever line ending the file itself uses.
    Crc16MakeTable(crc);
    // Counts from ST through SE inclusive. For example, ST, two data lines, G85 and SE give 5, so
    // the SE line must begin "SE*5".
    std::uint64_t lines = 1; // the ST line
    static constexpr std::uint8_t kCrLf[] = {0x0D, 0x0A};
    while (true) {
        Crc16Feed(crc, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
        Crc16Feed(crc, kCrLf, sizeof kCrLf);
        if (!ReadLine(line)) {
            return false;
        }
        ++lines;
        if (StartsWith(line, "G85*")) {
            break;
        }
    }
    // The text after "G85*" is read as hexadecimal, and only its low 16 bits are compared.
    const auto g85 = static_cast<std::uint32_t>(HexTextToInt(std::string_view(line).substr(4)));
    if ((g85 & 0xFFFFU) != static_cast<std::uint16_t>(crc.value ^ crc.finalXor)) {
        return false;
    }
    if (!ReadLine(line)) {
        return false;
    }
    ++lines;
    // The SE line must also end in the same "0001" control text as the ST line.
    if (!StartsWith(line, "SE*") || line.size() < 5 ||
        std::string_view(line).substr(line.size() - 5) != "*0001" ||
        LeadingDigits(std::string_view(line).substr(3)) != lines) {
        return false;
    }
    // Lines after the trailer are not checked.
    return ReadLine(line) && line == kTrailerLine;
}

bool CEvaDtsAuditFile::ReadCurrency() {
    cause_.reset();
    if (!EnsureStream()) {
        return false;
    }
    Rewind();
    std::int64_t decimals = 0;
    std::int64_t code = 0;
    // GetNumber, unscaled, returns a field times 10^decimals_, using the decimals in force before
    // this call. Dividing by that power gives back the field's whole number; with decimals_ at 2,
    // a field "3" reads as 300 and becomes 3.
    const bool found =
        GetNumber("ID4", 1, decimals, false, true, 1) && GetNumber("ID4", 2, code, false, true, 1);
    const std::int64_t unit = Pow10(decimals_);
    decimals /= unit; // truncated to whole numbers
    code /= unit;
    // A missing ID4 or a decimals value outside 0–9 resets to 2 decimals and code 0. The return
    // value still reports only whether both fields were found.
    if (found && decimals >= 0 && decimals <= kMaxDecimals) {
        decimals_ = static_cast<int>(decimals);
        currencyCode_ = static_cast<int>(std::clamp<std::int64_t>(code, 0, 2147483647));
    } else {
        decimals_ = kDefaultDecimals;
        currencyCode_ = 0;
    }
    return found;
}

bool CEvaDtsAuditFile::FindLine(std::string_view id, bool rewind, int k, std::string& line) {
    if (k < 1) {
        return false;
    }
    if (!EnsureStream()) {
        line.clear();
        return false;
    }
    if (rewind) {
        Rewind();
    }
    const std::vector<std::size_t>& found = LinesOf(id);
    // Only lines at or after the cursor count. Example: lines of the id at indices 4, 9 and 12,
    // cursor 5 and k 2 give index 12, and next_ becomes 13. A shortfall moves the cursor to the
    // end.
    const auto from = std::lower_bound(found.begin(), found.end(), next_);
    const auto ahead = static_cast<std::size_t>(found.end() - from);
    if (static_cast<std::size_t>(k) > ahead) {
        next_ = lines_.size();
        line.clear();
        return false;
    }
    const std::size_t index = *(from + (k - 1));
    next_ = index + 1;
    line.assign(LineAt(index));
    return true;
}

std::string CEvaDtsAuditFile::PrintedZero() const {
    // Zero is formatted with the current decimals but without localizing, unlike FormatAmount.
    return platform::FormatScaledDecimal(0, static_cast<unsigned>(decimals_));
}

std::string CEvaDtsAuditFile::FormatAmount(std::int64_t count) const {
    // `count` is in units of 10^-decimals_, as GetNumber returns it.
    std::string text = platform::FormatScaledDecimal(count, static_cast<unsigned>(decimals_));
    Localize(text);
    return text;
}

std::string CEvaDtsAuditFile::ScaledText(std::string_view field) const {
    // The field's value rounded to D decimals, then shown divided by 10^D with D decimals.
    const auto d = static_cast<unsigned>(decimals_);
    // A field that does not parse counts as 0. Example with 2 decimals: "150" rounds to 15000,
    // divides back to 150, and is shown as 1.50.
    const std::int64_t count = RoundDecimals(d, field).value_or(0);
    return platform::FormatScaledDecimal(DivideRounded(count, Pow10(decimals_)), d);
}

std::optional<CEvaDtsAuditFile::Field> CEvaDtsAuditFile::FieldAt(std::string_view line, int n) {
    // Field n is the text after the n-th '*'; field 0 would be the segment and is refused. In
    // "PA7*12*CA*1", field 2 is "CA" with inner set, field 3 is "1" without it, and field 4 is
    // missing.
    if (n < 1) {
        return std::nullopt;
    }
    std::size_t start = 0; // behind the n-th separator
    for (int i = 0; i < n; ++i) {
        start = line.find('*', start);
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        ++start;
    }
    const std::size_t end = line.find('*', start);
    if (end == std::string_view::npos) {
        return Field{line.substr(start), false};
    }
    return Field{line.substr(start, end - start), true};
}

bool CEvaDtsAuditFile::GetFieldOfLine(const std::string& line, int n, bool scaled,
                                      std::string& out) {
    const std::optional<Field> field = FieldAt(line, n);
    if (!field) {
        return false;
    }
    // An empty field between separators stays empty even when scaled; an empty last field is
    // scaled to zero.
    if (!scaled || (field->text.empty() && field->inner)) {
        out.assign(field->text); // an empty field between separators stays empty
        return true;
    }
    out = ScaledText(field->text);
    Localize(out);
    return true;
}

bool CEvaDtsAuditFile::GetField(std::string_view id, int n, std::string& out, bool scaled,
                                bool rewind, int k, bool localized) {
    std::string line;
    const std::optional<Field> field =
        FindLine(id, rewind, k, line) ? FieldAt(line, n) : std::nullopt;
    if (!field) {
        // A missing line or field yields the printed zero and false. The zero is not localized.
        out = PrintedZero();
        return false;
    }
    if (!scaled || (field->text.empty() && field->inner)) {
        out.assign(field->text); // raw texts stand as they are in the file
        return true;
    }
    out = ScaledText(field->text);
    if (localized) {
        Localize(out);
    }
    return true;
}

bool CEvaDtsAuditFile::GetAmountOfLine(const std::string& line, int n, std::string& out) {
    std::string text;
    if (!GetFieldOfLine(line, n, false, text)) {
        return false;
    }
    // An empty field, even between separators, prints as zero here. The result is always
    // localized.
    out = text.empty() ? PrintedZero() : ScaledText(text);
    Localize(out);
    return true;
}

bool CEvaDtsAuditFile::GetNumber(std::string_view id, int n, std::int64_t& count, bool scaled,
                                 bool rewind, int k) {
    std::string text;
    if (!GetField(id, n, text, scaled, rewind, k, false)) {
        return false;
    }
    // A field starting with anything but a digit, such as a sign or nothing at all, counts as 0,
    // yet the call still succeeds. When scaled, the text is not localized, so its '.' parses.
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        count = RoundDecimals(static_cast<unsigned>(decimals_), text).value_or(0);
    } else {
        count = 0;
    }
    return true;
}

std::string CEvaDtsAuditFile::FormatDate(std::string_view yymmdd) const {
    // The date is printed as day-month-year without zero padding. Clip keeps a short text from
    // throwing, and the day is read from the text's last two characters.
    const int year = LeadingInt(Clip(yymmdd, 0, 2)) + baseYear_;
    const int month = LeadingInt(Clip(yymmdd, 2, 2));
    const int day = LeadingInt(LastTwo(yymmdd));
    return std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year);
}

std::string CEvaDtsAuditFile::FormatTime(std::string_view hhmm) const {
    const int hours = LeadingInt(Clip(hhmm, 0, 2));
    const int minutes = LeadingInt(LastTwo(hhmm));
    char buffer[32];
    // Hours are padded with a space and minutes with a zero: "0905" becomes " 9:05".
    std::snprintf(buffer, sizeof buffer, "%2d:%02d", hours, minutes);
    return buffer;
}

} // namespace cambiora
