// The change-giver's EVA-DTS audit files: a check that a file is a complete, undamaged audit
// of this device (fixed header and trailer lines, segment count, CRC-16 of the transaction
// set), the currency's decimal places, and look-ups of field n of the k-th line of a segment,
// raw or as an amount. The file is read once and indexed by segment, so a look-up costs the
// same whatever the file's length. Reads only; shows nothing.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/KGTexts.h"

namespace cambiora {

// An audit holds some kilobytes; a file beyond this is no audit of the device and is refused
// before it is read.
inline constexpr std::uint64_t kMaxAuditFileBytes = 16u * 1024u * 1024u;

// Causes of file errors as the report shows them (0 none, 1 generic, 2 not found, 3 bad path,
// 4 too many open files, 5 access denied, 10 hardware error, 11 sharing violation, 13 disk
// full, ...), from an errno value; a refused exclusive lock is a sharing violation.
int FileErrorCauseOf(int errnoValue);
// The text shown for a cause, from `texts` ("Unspecified error code" for an unknown one).
std::string FileErrorCauseText(int cause, const TextLookup& texts = BuiltInLookup());

// The first character of the user's decimal separator (LC_NUMERIC of the environment), or an
// empty text when the locale cannot be had.
std::string UserDecimalSeparator();
// Replaces every "." of `text` by `separator`; an empty separator leaves the text as it is.
void LocalizeDecimalPoint(std::string& text, std::string_view separator);

class CEvaDtsAuditFile {
public:
    // Amounts are localized with `decimalSeparator`, or with the user's when none is given.
    explicit CEvaDtsAuditFile(std::string path,
                              std::optional<std::string> decimalSeparator = std::nullopt);
    ~CEvaDtsAuditFile();
    CEvaDtsAuditFile(const CEvaDtsAuditFile&) = delete;
    CEvaDtsAuditFile& operator=(const CEvaDtsAuditFile&) = delete;

    // Opens the file (exclusively; it stays open until the reader is destroyed) and reads one
    // line from the current position. False for an empty file, or with FileErrorCause() set
    // when the file cannot be opened or read, or is larger than kMaxAuditFileBytes.
    bool Open();
    // The structural and CRC check of the whole file, from its start.
    bool Validate();
    // Decimals and currency code from the first "ID4" line; true when both fields are there.
    // Without them, or with decimals outside 0..9, amounts use 2 decimals and code 0.
    bool ReadCurrency();

    // The k-th line (from 1) whose first characters are `id`, from the start of the file when
    // `rewind`, else from the current position. At the end: line empty, false.
    bool FindLine(std::string_view id, bool rewind, int k, std::string& line);
    // Field n (from 1) of the k-th line of `id`; an amount when `scaled`, localized when
    // `localized`. A missing line or field gives PrintedZero() and false.
    bool GetField(std::string_view id, int n, std::string& out, bool scaled, bool rewind, int k,
                  bool localized);
    // Field n of a line the caller holds; false (out unchanged) when it has too few fields.
    // A scaled amount is always localized.
    bool GetFieldOfLine(const std::string& line, int n, bool scaled, std::string& out);
    // Field n of a held line as a localized amount (an empty field is 0).
    bool GetAmountOfLine(const std::string& line, int n, std::string& out);
    // Field n of the k-th line of `id` as a number: `count` in units of 10^-Decimals(), 0 when
    // the text does not begin with a digit. False (count untouched) when the field is missing.
    bool GetNumber(std::string_view id, int n, std::int64_t& count, bool scaled, bool rewind,
                   int k);
    // Positions the stream at the start of the file.
    void Rewind();

    // "d-m-yyyy" of a YYMMDD text ("120405" gives "5-4-2012"); "%2d:%02d" of an HHMM text.
    // A short text gives what its characters hold, never more.
    std::string FormatDate(std::string_view yymmdd) const;
    std::string FormatTime(std::string_view hhmm) const;

    int Decimals() const { return decimals_; }
    int CurrencyCode() const { return currencyCode_; }
    // Zero printed with the file's decimals ("0.00", or "0" without decimals).
    std::string PrintedZero() const;
    // An amount of `count` units of 10^-Decimals(), printed and localized.
    std::string FormatAmount(std::int64_t count) const;
    void Localize(std::string& text) const { LocalizeDecimalPoint(text, separator_); }
    // The cause of the last file error of Open, Validate or ReadCurrency, if any.
    std::optional<int> FileErrorCause() const { return cause_; }

private:
    struct Field {
        std::string_view text;
        bool inner; // another separator follows it
    };
    static std::optional<Field> FieldAt(std::string_view line, int n);
    struct LineSpan {
        std::uint32_t begin;
        std::uint32_t length;
    };
    bool EnsureStream();
    bool Load();
    bool ReadLine(std::string& line);
    std::string_view LineAt(std::size_t index) const;
    // The numbers of the lines that begin with `id`, in file order; computed once per id.
    const std::vector<std::size_t>& LinesOf(std::string_view id);
    bool Fail(int errnoValue);
    bool ValidateLines();
    std::string ScaledText(std::string_view field) const;

    std::string path_;
    std::string separator_;
    int fd_ = -1; // held open for its lock while the reader lives
    bool loaded_ = false;
    int loadError_ = 0;
    std::string content_;
    std::vector<LineSpan> lines_;
    std::size_t next_ = 0; // the line the next sequential read gives
    // Line numbers by segment (the text before the first separator).
    std::map<std::string, std::vector<std::size_t>, std::less<>> segments_;
    std::unordered_map<std::string, std::vector<std::size_t>> byId_;
    int currencyCode_ = 0;
    int decimals_ = 0;
    int baseYear_ = 2000;
    std::optional<int> cause_;
};

} // namespace cambiora
