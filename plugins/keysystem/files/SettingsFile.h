// The construction the key-system settings files (".tlm", ".tlp", ".tlv") share: an XML
// document with one root and one child per setting, whose text is the value in decimal.
// The writer's layout is fixed byte for byte (root start tag, one "<Name>value</Name>" line
// per setting, root end tag, CR LF after each, no declaration, byte-order mark or indent);
// numbers are written and read in the C locale. The reader looks each setting up by its exact
// name, wherever it stands under the root, and collects the names it could not take. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markup.h"

namespace tolvane {

class CSettingsFileWriter {
public:
    explicit CSettingsFileWriter(std::string_view root);

    void AddText(std::string_view name, std::string_view text);
    // "%lu" / "%d".
    void AddUnsigned(std::string_view name, std::uint32_t value);
    void AddSigned(std::string_view name, std::int32_t value);
    // "%f" of a whole number (amounts in reader units): 500 gives "500.000000".
    void AddWholeAsFixed(std::string_view name, std::int64_t value);
    // "%f" of value x 10^-decimals, exactly: 5 with 2 decimals gives "0.050000".
    void AddScaledAsFixed(std::string_view name, std::int64_t scaled, unsigned decimals);

    std::string Text() const { return xml_.GetDoc(); }
    // Writes the document whole or not at all; false with the reason in `error`.
    bool Save(const std::string& path, std::string* error) const;

private:
    platform::CMarkup xml_;
};

class CSettingsFileReader {
public:
    // Reads and parses the file; false when it cannot be opened (nothing is recorded
    // missing). A text that is not XML, or has no element, opens with every setting missing.
    bool Open(const std::string& path);
    // The same from the file's bytes: UTF-16LE after the bytes 0xFF 0xFE, else narrow text.
    // The root is the first top-level element named `root` (any name when empty).
    void Parse(std::string_view bytes, std::string_view root = {});
    // In order (true), each setting is looked up after the one found last, so one that stands
    // before it counts as missing; otherwise (the default) among all the root's children.
    void SetInOrder(bool inOrder) { inOrder_ = inOrder; }

    // The setting's text, or nothing (then the name counts as missing).
    std::optional<std::string> Text(std::string_view name);
    // A whole number from 0 to `maximum`; anything else counts as missing.
    std::optional<std::uint32_t> Unsigned(std::string_view name, std::uint32_t maximum);
    // The same for a setting that older files lack: absent, it gives nothing and counts as
    // missing nowhere; present but not a whole number up to `maximum`, it counts as missing.
    std::optional<std::uint32_t> UnsignedIfPresent(std::string_view name, std::uint32_t maximum);
    // A signed whole number from `minimum` to `maximum`; anything else counts as missing.
    std::optional<std::int32_t> Signed(std::string_view name, std::int32_t minimum,
                                       std::int32_t maximum);
    // A "%f" value as an integer of 10^-decimals units, rounded half away from zero, from 0 to
    // `maximum`; anything else counts as missing.
    std::optional<std::uint32_t> Scaled(std::string_view name, unsigned decimals,
                                        std::uint32_t maximum);

    // Marks a setting as missing (a value a caller refused).
    void MarkMissing(std::string_view name) { missing_.emplace_back(name); }
    const std::vector<std::string>& Missing() const { return missing_; }
    bool HasRoot() const { return hasRoot_; }

private:
    std::optional<std::int64_t> Signed64(std::string_view name);
    // The whole number in `text`, the setting `name`'s (nothing: absent).
    std::optional<std::int64_t> WholeOf(std::string_view name,
                                        const std::optional<std::string>& text);
    std::optional<std::uint32_t> UnsignedOf(std::string_view name,
                                            const std::optional<std::string>& text,
                                            std::uint32_t maximum);

    platform::CMarkup xml_;
    bool hasRoot_ = false;
    bool inOrder_ = false;
    std::vector<std::string> missing_;
};

// Stores a setting that was found and fits into its field; a missing one leaves the field as
// it was.
template <typename Field, typename Value>
void StoreFound(Field& field, const std::optional<Value>& value) {
    if (value) {
        field = static_cast<Field>(*value);
    }
}

// A settings file of the reader holds some kilobytes of XML; a larger file is none of ours
// and is refused before it is read.
inline constexpr std::uint64_t kMaxSettingsFileBytes = 4 * 1024 * 1024;

// The whole file's bytes; nothing when it cannot be opened or read, or is larger than
// kMaxSettingsFileBytes.
std::optional<std::string> ReadSettingsFileBytes(const std::string& path);

// Writes a settings file's text whole or not at all; false with the file and the reason in
// `error`.
bool SaveSettingsText(const std::string& path, std::string_view text, std::string* error);

// Narrow (UTF-8) text from UTF-16LE bytes; an unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

} // namespace tolvane
