/*
 * Reads, converts and guards the text of a field that takes a 32-bit value as decimal or
 * hexadecimal. Text counts as hex when it starts with "0x" or contains an uppercase A–F, and
 * Converted rewrites it in the other form. The edit checks look at the current text and selection
 * and refuse edits that would break the '0' off a "0x" prefix.
 */
#include "model/HexText.h"

#include <cstdio>

namespace tq3mdb::hex_text {
namespace {

// 2^32 is the first value that no longer fits in 32 bits; ReadDigits stops there and Converted
// refuses it.
constexpr std::uint64_t kTooLarge = 0x100000000ULL;

bool IsX(char c) {
    return c == 'x' || c == 'X';
}

bool HasPrefixX(std::string_view text) {
    return text.size() >= 2 && IsX(text[1]);
}

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigit(char c) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    const char lower = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    const std::size_t at = kDigits.find(lower);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Skips leading spaces and tabs and stops at the first character that is not a digit of the base,
// so "12z" gives 12 and blank text gives 0. The value saturates at kTooLarge instead of
// overflowing.
std::uint64_t ReadDigits(std::string_view text, unsigned base) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos) {
        return 0;
    }
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = HexDigit(text[at]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            break;
        }
        value = value * base + static_cast<unsigned>(digit);
        if (value >= kTooLarge) {
            return kTooLarge;
        }
    }
    return value;
}

std::string_view AfterPrefix(std::string_view text) {
    return text.starts_with("0x") ? text.substr(2) : text;
}

} // namespace

bool IsHexForm(std::string_view text) {
    return text.starts_with("0x") || text.find_first_of("ABCDEF") != std::string_view::npos;
}

// "0x1F" reads as 31, "12" as decimal 12, and "12A" has no prefix but an uppercase letter, so it
// reads as hex 0x12A = 298.
std::uint64_t ValueOf(std::string_view text) {
    return IsHexForm(text) ? ReadDigits(AfterPrefix(text), 16) : ReadDigits(text, 10);
}

std::string HexText(std::uint32_t value) {
    char out[16];
    std::snprintf(out, sizeof out, "0x%x", static_cast<unsigned>(value));
    return out;
}

std::optional<std::string> Converted(std::string_view text) {
    const bool hex = IsHexForm(text);
    const std::uint64_t value = ValueOf(text);
    if (value >= kTooLarge) {
        return std::nullopt;
    }
    char out[32];
    // The output takes the other form: hex text becomes decimal ("0x1F" to "31"), and decimal
    // becomes uppercase hex with a prefix ("31" to "0x1F").
    std::snprintf(out, sizeof out, hex ? "%u" : "0x%X", static_cast<unsigned>(value));
    return out;
}

bool PasteAcceptable(std::string_view pasted, std::string_view text, Selection sel) {
    if (HasPrefixX(text) && sel.end <= 1) {
        return false; // the selection ends inside the prefix
    }
    std::size_t from = 0;
    if (pasted.starts_with("0x") || pasted.starts_with("0X")) {
        // A pasted prefix must land at the very start; if the text already has one, the selection
        // must also cover both of its characters.
        const bool allowed = HasPrefixX(text) ? sel.start == 0 && sel.end >= 2 : sel.start == 0;
        if (!allowed) {
            return false;
        }
        from = 2;
    } else if (!pasted.empty() && IsX(pasted[0])) {
        if (!(sel.start == 1 && sel.end >= 1 && text.starts_with('0'))) {
            return false;
        }
        from = 1;
    }
    for (std::size_t i = from; i < pasted.size(); ++i) {
        if (HexDigit(pasted[i]) < 0) {
            return false;
        }
    }
    return true;
}

std::string NormalisedPaste(std::string_view pasted) {
    std::string out;
    for (const char c : pasted) {
        if (IsX(c)) {
            out.push_back('x');
        } else if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool CutAllowed(std::string_view text, Selection sel) {
    return !(HasPrefixX(text) && sel.start == 0 && sel.end == 1);
}

bool DeleteAllowed(std::string_view text, Selection sel) {
    // Unlike CutAllowed, this also refuses an empty selection at 0, where a forward delete would
    // take the prefix's '0'.
    return !(HasPrefixX(text) && sel.start == 0 && sel.end <= 1);
}

bool BackspaceAllowed(std::string_view text, Selection sel) {
    // With "0x..." a backspace ending at 1 would remove the '0' and leave a bare x.
    return !(text.starts_with('0') && HasPrefixX(text) && sel.end == 1);
}

std::optional<char> TypedCharacter(char typed, std::string_view text, Selection sel) {
    if (HasPrefixX(text) && sel.start <= 1 && sel.end <= 1) {
        return std::nullopt; // inside the prefix
    }
    // Typing x at position 1 after a leading '0' starts a prefix; an x anywhere else falls through
    // and is refused.
    if (sel.start == 1 && IsX(typed) && text.starts_with('0')) {
        return 'x';
    }
    if ((typed >= '0' && typed <= '9') || (typed >= 'A' && typed <= 'F')) {
        return typed;
    }
    if (typed >= 'a' && typed <= 'f') {
        return static_cast<char>(typed - 'a' + 'A');
    }
    return std::nullopt;
}

bool CutOrDeletePossible(std::string_view text, Selection sel) {
    return !sel.Empty() && CutAllowed(text, sel);
}

bool ConvertPossible(std::string_view text) {
    return !text.empty() && text != "0x";
}

} // namespace tq3mdb::hex_text
