/*
 * Reads and writes a registry export text for one root key. ParseHive splits the text into lines
 * and turns key lines into HiveSections of a HiveDocument and value lines into StoredValues.
 * Comments, unreadable lines and anything before the first key line are kept verbatim, so a
 * rewrite carries them along. StoredData holds a value as the file spells it (quoted string,
 * dword, or hex with a type) and converts to and from RegValue. HiveDocument finds, creates,
 * removes and lists keys by case-folded paths below the root, where "" is the root itself.
 * SerializeHive writes the header, the preamble and each section back with CR LF line ends.
 */
#include "hive_document.h"

#include "text_codec.h"

#include <algorithm>
#include <cstdio>

namespace platform::detail {

namespace {

// ParseHive compares only the first non-blank line, trimmed, with this; a mismatch reports that
// line as bad, and the line is still parsed as whatever it is.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Every written line ends with CR LF; lines read may end with LF or CR LF, because SplitLines
// drops the CR.
constexpr std::string_view kEol = "\r\n";
constexpr std::size_t kHexLineWidth = 80; // regedit wraps hex data at this width

// Drops only spaces, tabs and CRs, so other control characters stay part of the text.
std::string_view Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Used for "dword:" and "hex", so "DWORD:" and "Hex(2):" are read as well.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// True when `path` is `ancestor` itself or lies below it (folded paths; "" is the root).
bool IsWithin(std::string_view folded, std::string_view foldedAncestor) {
    if (foldedAncestor.empty()) {
        return true;
    }
    if (folded.size() == foldedAncestor.size()) {
        return folded == foldedAncestor;
    }
    // The character after the shared prefix must be a backslash: "a\b" lies within "a", but "ab"
    // does not.
    return folded.size() > foldedAncestor.size() &&
           folded.substr(0, foldedAncestor.size()) == foldedAncestor &&
           folded[foldedAncestor.size()] == '\\';
}

// 1..8 hex digits, nothing else.
std::optional<std::uint32_t> ParseHex32(std::string_view s) {
    // At most eight digits, so the four-bit shifts never push bits out: "2a" gives 42, and nine
    // digits are refused rather than wrapped.
    if (s.empty() || s.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

// A quoted name or string starting at s[pos] == '"'. Only \\ and \" are escapes; any other
// backslash is kept as it stands. Advances pos past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view s, std::size_t& pos) {
    // Example: the text "a\\b\"c" in quotes yields a\b"c, and "C:\dir" keeps its lone backslash.
    // Text with no closing quote fails and leaves pos unchanged.
    if (pos >= s.size() || s[pos] != '"') {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out.push_back(s[++i]);
        } else {
            out.push_back(c);
        }
    }
    return std::nullopt;
}

// The inverse of ParseQuoted: only backslash and quote are escaped. Line breaks and NULs pass
// unchanged, which is why FromValue moves such strings to hex.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Blank text gives an empty byte list, not a failure. Each item must be exactly two hex digits
// after trimming: "01, ab ,ff," gives 01 ab ff, and "01,,02" fails.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view s) {
    std::vector<std::uint8_t> out;
    s = Trim(s);
    if (s.empty()) {
        return out;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = s.find(',', pos);
        const std::string_view item =
            Trim(s.substr(pos, comma == std::string_view::npos ? s.size() - pos : comma - pos));
        // A trailing comma is accepted only after at least one byte, so "," alone fails.
        if (item.empty() && comma == std::string_view::npos && !out.empty()) {
            break; // a trailing comma
        }
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
        if (comma == std::string_view::npos) {
            break;
        }
        pos = comma + 1;
    }
    return out;
}

// What follows "=" on a value line. `deletion` is set for "-".
std::optional<StoredData> ParseData(std::string_view s, bool& deletion) {
    deletion = false;
    s = Trim(s);
    StoredData d;
    // A "-" value removes that value; the returned StoredData is empty.
    if (s == "-") {
        deletion = true;
        return d;
    }
    if (!s.empty() && s.front() == '"') {
        std::size_t pos = 0;
        auto text = ParseQuoted(s, pos);
        // Anything other than blanks after the closing quote makes the line malformed.
        if (!text || !Trim(s.substr(pos)).empty()) {
            return std::nullopt;
        }
        d.form = StoredData::Form::String;
        d.text = std::move(*text);
        return d;
    }
    if (StartsWithNoCase(s, "dword:")) {
        // Skips the six characters of "dword:"; "dword:0000002a" gives 42.
        auto v = ParseHex32(Trim(s.substr(6)));
        if (!v) {
            return std::nullopt;
        }
        d.form = StoredData::Form::Dword;
        d.dword = *v;
        return d;
    }
    if (StartsWithNoCase(s, "hex")) {
        std::string_view rest = s.substr(3);
        d.form = StoredData::Form::Hex;
        // Plain "hex:" leaves hexType as a fresh StoredData has it; "hex(7):" sets 7, and
        // "hex(b):" sets 11, since the type is written in hex.
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = rest.find(')');
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            auto type = ParseHex32(rest.substr(1, close - 1));
            if (!type) {
                return std::nullopt;
            }
            d.hexType = *type;
            rest = rest.substr(close + 1);
        }
        if (rest.empty() || rest.front() != ':') {
            return std::nullopt;
        }
        auto bytes = ParseHexBytes(rest.substr(1));
        if (!bytes) {
            return std::nullopt;
        }
        d.bytes = std::move(*bytes);
        return d;
    }
    return std::nullopt;
}

// The start of a value line up to and including "=": `"Name"=` or `@=`. Returns the
// position after "=".
std::optional<std::size_t> ParseValueName(std::string_view line, std::string& name) {
    // Blanks may come before the name and around "=". "@" names the default value and is stored as
    // an empty name, the same as a quoted "" name, and ValueLine writes either back as "@".
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string_view::npos) {
        return std::nullopt;
    }
    if (line[pos] == '@') {
        name.clear();
        ++pos;
    } else {
        auto quoted = ParseQuoted(line, pos);
        if (!quoted) {
            return std::nullopt;
        }
        name = std::move(*quoted);
    }
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos || line[pos] != '=') {
        return std::nullopt;
    }
    return pos + 1;
}

// startColumn is the length of the text already on the line, so wrapping counts the name. A byte
// takes three columns ("ab,"), the last one two. With startColumn 10, "hex:" ends at column 14,
// and a break comes once column + 3 + 1 would pass 80. That puts 21 bytes on the first line and 25
// on each continuation line, which starts at column 2.
std::string HexText(const StoredData& d, std::size_t startColumn) {
    std::string out;
    // Only the Binary type is written as "hex:"; any other type as "hex(n):" with n in lowercase
    // hex, such as "hex(7):".
    if (d.hexType == static_cast<std::uint32_t>(RegType::Binary)) {
        out = "hex:";
    } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "hex(%x):", d.hexType);
        out = buf;
    }
    std::size_t column = startColumn + out.size();
    for (std::size_t i = 0; i < d.bytes.size(); ++i) {
        char piece[4];
        const bool last = i + 1 == d.bytes.size();
        std::snprintf(piece, sizeof piece, last ? "%02x" : "%02x,", d.bytes[i]);
        const std::size_t len = last ? 2 : 3;
        if (column + len + 1 > kHexLineWidth) {
            out += "\\";
            out += kEol;
            out += "  ";
            column = 2;
        }
        out.append(piece, len);
        column += len;
    }
    return out;
}

// A Dword is written as eight hex digits (42 as "dword:0000002a"). Hex data gets the length of the
// name part as its start column.
std::string ValueLine(const StoredValue& v) {
    std::string out = v.name.empty() ? std::string("@") : Quote(v.name);
    out += "=";
    switch (v.data.form) {
    case StoredData::Form::String:
        out += Quote(v.data.text);
        break;
    case StoredData::Form::Dword: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", v.data.dword);
        out += buf;
        break;
    }
    case StoredData::Form::Hex:
        out += HexText(v.data, out.size());
        break;
    }
    return out;
}

// UTF-16LE payload of hex(1)/hex(2)/hex(7) to UTF-8, without the trailing terminators.
std::string DecodeWideText(const std::vector<std::uint8_t>& bytes) {
    std::string text = Utf16ToUtf8(bytes.data(), bytes.size());
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

// Splits at LF and drops one CR before it. Text that ends with LF yields no empty last line, and
// empty text yields no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

} // namespace

// String and Dword forms map directly. Hex data of the Sz, ExpandSz and MultiSz types is decoded
// from UTF-16LE. Hex of the Dword type becomes a number only when it holds exactly four bytes,
// read little-endian (2a,00,00,00 gives 42). Any other type, or a Dword of another size, keeps the
// raw bytes with hexType as its type.
RegValue StoredData::ToValue() const {
    RegValue v;
    switch (form) {
    case Form::String:
        return RegValue::String(text);
    case Form::Dword:
        return RegValue::Number(dword);
    case Form::Hex:
        break;
    }
    switch (hexType) {
    case static_cast<std::uint32_t>(RegType::Sz):
        return RegValue::String(DecodeWideText(bytes));
    case static_cast<std::uint32_t>(RegType::ExpandSz):
        v.type = RegType::ExpandSz;
        v.text = DecodeWideText(bytes);
        return v;
    case static_cast<std::uint32_t>(RegType::MultiSz):
        v.type = RegType::MultiSz;
        v.text = DecodeWideText(bytes);
        return v;
    case static_cast<std::uint32_t>(RegType::Dword):
        if (bytes.size() == 4) {
            return RegValue::Number(static_cast<std::uint32_t>(bytes[0]) |
                                    static_cast<std::uint32_t>(bytes[1]) << 8 |
                                    static_cast<std::uint32_t>(bytes[2]) << 16 |
                                    static_cast<std::uint32_t>(bytes[3]) << 24);
        }
        break;
    default:
        break;
    }
    v.type = static_cast<RegType>(hexType);
    v.data = bytes;
    return v;
}

// A Sz value is a quoted string unless it holds CR, LF or NUL. ExpandSz and MultiSz are always
// written as UTF-16LE hex with zero terminators. The result is empty only when Utf8ToUtf16Le
// fails; other types keep their raw bytes and type number.
std::optional<StoredData> StoredData::FromValue(const RegValue& value) {
    StoredData d;
    const auto wide = [&](std::uint32_t type,
                          std::size_t terminators) -> std::optional<StoredData> {
        auto units = Utf8ToUtf16Le(value.text);
        if (!units) {
            return std::nullopt;
        }
        d.form = Form::Hex;
        d.hexType = type;
        d.bytes = std::move(*units);
        // Each terminator is one UTF-16 unit, that is, two zero bytes.
        d.bytes.insert(d.bytes.end(), 2 * terminators, 0);
        return d;
    };
    switch (value.type) {
    case RegType::Sz:
        // A line break or NUL cannot stand inside a quoted string of the file.
        if (value.text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return wide(static_cast<std::uint32_t>(RegType::Sz), 1);
        }
        d.form = Form::String;
        d.text = value.text;
        return d;
    case RegType::ExpandSz:
        return wide(static_cast<std::uint32_t>(RegType::ExpandSz), 1);
    case RegType::MultiSz:
        // A multi-string ends its last item and then the list, so it takes two terminators: text
        // "a" becomes 61,00,00,00,00,00. An empty list takes a single terminator.
        return wide(static_cast<std::uint32_t>(RegType::MultiSz), value.text.empty() ? 1 : 2);
    case RegType::Dword:
        d.form = Form::Dword;
        d.dword = value.dword;
        return d;
    case RegType::Binary:
        break;
    }
    d.form = Form::Hex;
    d.hexType = static_cast<std::uint32_t>(value.type);
    d.bytes = value.data;
    return d;
}

// A linear, case-insensitive search that skips invalid sections. ParseHive and Ensure both call it
// before adding a section.
std::optional<std::size_t> HiveDocument::Find(std::string_view path) const {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].valid && EqualsNoCase(sections[i].path, path)) {
            return i;
        }
    }
    return std::nullopt;
}

// A key exists when a section is that key or lies below it, so a key known only through its
// subkeys counts. The root "" always exists.
bool HiveDocument::Exists(std::string_view path) const {
    if (path.empty()) {
        return true;
    }
    const std::string folded = FoldCase(path);
    return std::any_of(sections.begin(), sections.end(), [&](const HiveSection& s) {
        return s.valid && IsWithin(FoldCase(s.path), folded);
    });
}

// Example: with a section "Foo\Bar", the path "foo\bar\baz" becomes "Foo\Bar\baz". A match counts
// only at name boundaries in both paths, so "Foo\Barn" lends only "Foo". Only a strictly longer
// match replaces an earlier one.
std::string HiveDocument::CasedLikeExistingKeys(const std::string& path) const {
    // The longest run of leading names this path shares with a key already in the hive.
    const std::string folded = FoldCase(path);
    std::string cased = path;
    std::size_t best = 0;
    for (const HiveSection& s : sections) {
        if (!s.valid) {
            continue;
        }
        const std::string f = FoldCase(s.path);
        std::size_t shared = 0;
        for (std::size_t n = 0; n <= folded.size() && n <= f.size(); ++n) {
            const bool boundary =
                (n == folded.size() || folded[n] == '\\') && (n == f.size() || f[n] == '\\');
            if (boundary) {
                shared = n;
            }
            if (n == folded.size() || n == f.size() || folded[n] != f[n]) {
                break;
            }
        }
        if (shared > best) {
            best = shared;
            cased = s.path.substr(0, shared) + path.substr(shared);
        }
    }
    return cased;
}

// The returned reference points into the sections vector, so a later insertion or removal can
// invalidate it. The path "" matches every section, so a new root section goes first.
HiveSection& HiveDocument::Ensure(const std::string& path) {
    if (auto i = Find(path)) {
        return sections[*i];
    }
    // A key goes before its first subkey, else after the last key below its parent, as an
    // export would list them.
    const std::string folded = FoldCase(path);
    const std::size_t cut = path.rfind('\\');
    const std::string parent = FoldCase(cut == std::string::npos ? "" : path.substr(0, cut));
    std::size_t insertAt = sections.size();
    std::optional<std::size_t> afterSibling;
    // Example: with sections A, A\X and B, Ensure("A\Y") sees A and A\X within the parent "a", so
    // afterSibling becomes 2 and the order becomes A, A\X, A\Y, B. A top-level key with no subkeys
    // goes last.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!sections[i].valid) {
            continue;
        }
        const std::string f = FoldCase(sections[i].path);
        if (IsWithin(f, folded)) {
            insertAt = i;
            afterSibling.reset();
            break;
        }
        if (!parent.empty() && IsWithin(f, parent)) {
            afterSibling = i + 1;
        }
    }
    if (afterSibling) {
        insertAt = *afterSibling;
    }
    HiveSection s;
    s.path = CasedLikeExistingKeys(path);
    return *sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(insertAt), s);
}

// Removes the key and every valid section below it, and keeps invalid sections. The root "" is
// refused, since it would clear every key. Returns whether any section went.
bool HiveDocument::Remove(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    const std::string folded = FoldCase(path);
    const auto before = sections.size();
    std::erase_if(sections, [&](const HiveSection& s) {
        return s.valid && IsWithin(FoldCase(s.path), folded);
    });
    return sections.size() != before;
}

// Lists direct child names once each, compared without case, keeping the casing and order of their
// first appearance. A child known only through a deeper section still counts: for the path "A",
// the sections "A\B\C" and "a\b" give just "B".
std::vector<std::string> HiveDocument::Subkeys(std::string_view path) const {
    const std::string folded = FoldCase(path);
    std::vector<std::string> names;
    std::vector<std::string> foldedNames;
    for (const HiveSection& s : sections) {
        if (!s.valid) {
            continue;
        }
        const std::string f = FoldCase(s.path);
        if (f.size() == folded.size() || !IsWithin(f, folded)) {
            continue;
        }
        // For the root, names start at the beginning; otherwise the parent path and its backslash
        // are skipped.
        const std::size_t start = folded.empty() ? 0 : folded.size() + 1;
        const std::size_t end = s.path.find('\\', start);
        const std::string name = s.path.substr(start, end == std::string::npos ? end : end - start);
        const std::string foldedName = FoldCase(name);
        if (std::find(foldedNames.begin(), foldedNames.end(), foldedName) == foldedNames.end()) {
            foldedNames.push_back(foldedName);
            names.push_back(name);
        }
    }
    return names;
}

// Names are compared without case, and the empty name is the default value. The pointer points
// into section.values and is invalidated by any change to that vector.
StoredValue* FindValue(HiveSection& section, std::string_view name) {
    for (StoredValue& v : section.values) {
        if (EqualsNoCase(v.name, name)) {
            return &v;
        }
    }
    return nullptr;
}

const StoredValue* FindValue(const HiveSection& section, std::string_view name) {
    return FindValue(const_cast<HiveSection&>(section), name);
}

// CR, LF and NUL would break the line format and are refused. Outer backslashes are stripped and
// an empty inner name ("a\\b") is refused: "\Foo\Bar\" gives "Foo\Bar". An empty result is
// possible, for example from "\".
std::optional<std::string> NormalizeKeyPath(std::string_view key) {
    if (key.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return std::nullopt;
    }
    while (!key.empty() && key.front() == '\\') {
        key.remove_prefix(1);
    }
    while (!key.empty() && key.back() == '\\') {
        key.remove_suffix(1);
    }
    if (key.find("\\\\") != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(key);
}

// A line that cannot continue a value: a key line ("[...") or a blank line.
static bool EndsContinuation(std::string_view line) {
    const std::string_view t = Trim(line);
    return t.empty() || t.front() == '[';
}

// rootName must match the first name in a key line, ignoring case. A key seen twice shares one
// section, so its values merge and later data wins. badLines holds one-based line numbers, each
// added once even when a line fails in two ways.
ParsedHive ParseHive(std::string_view text, std::string_view rootName) {
    ParsedHive result;
    HiveDocument& doc = result.document;
    const std::vector<std::string> lines = SplitLines(text);

    // Where lines go: the preamble, a section, or nowhere (after a key deletion line).
    enum class Target { Preamble, Section, Discard };
    Target target = Target::Preamble;
    // current is an index into doc.sections and is meaningful only while target is Section.
    std::size_t current = 0;
    bool headerSeen = false;

    // A value with its continuation lines is kept as one entry, so a rewrite knows which
    // lines belonged together.
    const auto keep = [&](std::size_t first, std::size_t last) {
        // Joins the lines of one entry with CR LF. In Discard nothing is kept.
        std::string kept = lines[first];
        for (std::size_t k = first + 1; k <= last; ++k) {
            kept += kEol;
            kept += lines[k];
        }
        if (target == Target::Section) {
            doc.sections[current].verbatim.push_back(std::move(kept));
        } else if (target == Target::Preamble) {
            doc.preamble.push_back(std::move(kept));
        }
    };
    const auto bad = [&](std::size_t lineIndex) {
        if (result.badLines.empty() || result.badLines.back() != lineIndex + 1) {
            result.badLines.push_back(lineIndex + 1);
        }
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view trimmed = Trim(lines[i]);
        if (trimmed.empty()) {
            continue;
        }
        if (!headerSeen) {
            headerSeen = true;
            if (trimmed == kHeader) {
                continue;
            }
            bad(i); // no header; the line is still read as what it is
        }
        if (trimmed.front() == ';') {
            keep(i, i); // a comment
            continue;
        }
        if (trimmed.front() == '[') {
            std::optional<std::string> path;
            bool deletion = false;
            // "[Root]" gives the path "", the root's own section, and "[-Root\Foo]" deletes Foo. A
            // different root name, or a line without a closing bracket, leaves path empty.
            if (trimmed.back() == ']') {
                std::string_view inner = trimmed.substr(1, trimmed.size() - 2);
                deletion = !inner.empty() && inner.front() == '-';
                if (deletion) {
                    inner.remove_prefix(1);
                }
                const std::size_t cut = inner.find('\\');
                const std::string_view root = inner.substr(0, cut);
                if (EqualsNoCase(root, rootName)) {
                    path = cut == std::string_view::npos ? std::string()
                                                         : NormalizeKeyPath(inner.substr(cut + 1));
                    if (path && cut != std::string_view::npos && path->empty()) {
                        path.reset(); // "[HKEY_LOCAL_MACHINE\]"
                    }
                }
            }
            // The unreadable key line opens an invalid section. Together with the lines that
            // follow up to the next key line, it is written back in the same place.
            if (!path) {
                bad(i);
                HiveSection s;
                s.valid = false;
                s.verbatim.push_back(lines[i]);
                doc.sections.push_back(std::move(s));
                target = Target::Section;
                current = doc.sections.size() - 1;
            } else if (deletion) {
                // Removes the key and everything below it read so far. The lines after it, up to
                // the next key line, are dropped, and a later key line of that path creates the
                // section anew at the end.
                doc.Remove(*path);
                target = Target::Discard;
            } else {
                // A repeated key line reuses its section, so later values merge into it.
                const auto found = doc.Find(*path);
                if (found) {
                    current = *found;
                } else {
                    HiveSection s;
                    s.path = *path;
                    doc.sections.push_back(std::move(s));
                    current = doc.sections.size() - 1;
                }
                target = Target::Section;
            }
            continue;
        }
        if (target == Target::Section && !doc.sections[current].valid) {
            keep(i, i); // belongs to a key line we could not read
            continue;
        }

        std::string name;
        const auto dataStart = ParseValueName(lines[i], name);
        std::size_t last = i;
        std::string logical = lines[i];
        // Only hex data takes continuation lines; a quoted string that ends with a backslash does
        // not.
        if (dataStart &&
            StartsWithNoCase(Trim(std::string_view(lines[i]).substr(*dataStart)), "hex")) {
            // Hex data continues on the next lines while a line ends with a backslash. A key
            // line or a blank line is never data: a backslash before one (a hand edit) ends
            // the value there, and the value is malformed.
            while (!Trim(logical).empty() && Trim(logical).back() == '\\' &&
                   last + 1 < lines.size() && !EndsContinuation(lines[last + 1])) {
                // Only the end is trimmed: the data's offset was found in the first line,
                // and a line that starts with blanks must keep them.
                logical.erase(logical.find_last_not_of(" \t\r") + 1);
                logical.pop_back();
                logical += Trim(lines[++last]);
            }
        }
        // A backslash still at the end means the next line was a key line, a blank line or the end
        // of the text, so the value is malformed.
        const bool dangling = !Trim(logical).empty() && Trim(logical).back() == '\\';
        bool deletion = false;
        std::optional<StoredData> data;
        if (dataStart && !dangling) {
            data = ParseData(std::string_view(logical).substr(*dataStart), deletion);
        }
        // A value before any key line has no section and stays in the preamble, reported as bad.
        // Under a deleted key, a malformed line is reported and still dropped by keep.
        if (!data || target == Target::Preamble) {
            bad(i);
            keep(i, last);
        } else if (target == Target::Section) {
            HiveSection& section = doc.sections[current];
            StoredValue* existing = FindValue(section, name);
            // A "-" value removes an earlier value of that name, and does nothing when there is
            // none.
            if (deletion) {
                if (existing) {
                    section.values.erase(section.values.begin() +
                                         (existing - section.values.data()));
                }
            } else if (existing) {
                // A repeated name takes the later data but keeps the first one's spelling and
                // position.
                existing->data = std::move(*data);
            } else {
                section.values.push_back({std::move(name), std::move(*data)});
            }
        }
        // Skips the continuation lines that were joined into this value.
        i = last;
    }
    return result;
}

// Writes entries kept as they were (an entry may hold a value's continuation lines). An entry
// whose last line ends in a backslash would take the next entry as its continuation when the
// file is read again; a blank line keeps them apart, as they were read.
static void AppendVerbatim(std::string& out, const std::vector<std::string>& lines) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        out += lines[k];
        out += kEol;
        // An entry may span several lines joined by CR LF; only its last line decides whether a
        // separating blank line is needed.
        const std::size_t lastLine = lines[k].rfind('\n');
        const std::string_view trimmed = Trim(
            std::string_view(lines[k]).substr(lastLine == std::string::npos ? 0 : lastLine + 1));
        if (!trimmed.empty() && trimmed.back() == '\\' && k + 1 < lines.size() &&
            !EndsContinuation(lines[k + 1])) {
            out += kEol;
        }
    }
}

// Value lines are written fresh from StoredData, not as they were read. Lines kept in a valid
// section, such as comments, come after all its values, not between them. An invalid section
// writes only its kept lines, which begin with its unreadable key line. Each section is followed
// by a blank line.
std::string SerializeHive(const HiveDocument& document, std::string_view rootName) {
    std::string out(kHeader);
    out += kEol;
    out += kEol;
    AppendVerbatim(out, document.preamble);
    if (!document.preamble.empty()) {
        out += kEol;
    }
    for (const HiveSection& s : document.sections) {
        if (s.valid) {
            out += "[";
            out += rootName;
            if (!s.path.empty()) {
                out += "\\";
                out += s.path;
            }
            out += "]";
            out += kEol;
            for (const StoredValue& v : s.values) {
                out += ValueLine(v);
                out += kEol;
            }
        }
        AppendVerbatim(out, s.verbatim);
        out += kEol;
    }
    return out;
}

} // namespace platform::detail
