// The rules of the currency-code edit: a number in hexadecimal with the prefix "0x" (or with a
// letter A-F) or in decimal, which characters fit it, how the "0x" prefix is guarded, which
// pasted texts are taken, and the conversion between the two forms. Texts are ASCII; the
// selection runs from `start` to `end` (both the caret position when nothing is selected).
// No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq3mdb::hex_text {

struct Selection {
    std::size_t start = 0;
    std::size_t end = 0;
    bool Empty() const { return start == end; }
};

// The text is in hexadecimal form: it starts with "0x" or holds one of "A" to "F".
bool IsHexForm(std::string_view text);

// The number the text holds: in hexadecimal form the digits after a leading "0x", else the
// decimal digits; reading stops at the first character that does not fit (0 when none).
// Values above 0xFFFFFFFF read as 0x100000000, so a range check still refuses them.
std::uint64_t ValueOf(std::string_view text);

// "0x" and the value in lower-case hexadecimal digits.
std::string HexText(std::uint32_t value);

// The text in the other form: hexadecimal to decimal, decimal to "0x" with upper-case digits.
// Nothing for a number above 0xFFFFFFFF: it is never written as another number.
std::optional<std::string> Converted(std::string_view text);

// May `pasted` replace the selection `sel` of `text`?
bool PasteAcceptable(std::string_view pasted, std::string_view text, Selection sel);

// A pasted text as the edit takes it: upper-case letters, and a lower-case "x".
std::string NormalisedPaste(std::string_view pasted);

// Key decisions: false means the key is swallowed.
bool CutAllowed(std::string_view text, Selection sel);
bool DeleteAllowed(std::string_view text, Selection sel);
bool BackspaceAllowed(std::string_view text, Selection sel);
// The character a typed printable character becomes, or nothing when it is refused.
std::optional<char> TypedCharacter(char typed, std::string_view text, Selection sel);

// Whether the context menu's Cut and Delete apply to the selection (the prefix's "0" alone is
// never cut out of "0x").
bool CutOrDeletePossible(std::string_view text, Selection sel);
// Whether "Con&vert" has a number to convert.
bool ConvertPossible(std::string_view text);

} // namespace tq3mdb::hex_text
