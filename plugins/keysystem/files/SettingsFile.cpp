/*
 * Reads and writes the settings files as XML through platform::CMarkup. The writer opens one root
 * element and adds each setting as a child whose text is a decimal; Text or Save hands out the
 * whole document. The reader decodes the bytes, parses them, and answers lookups by name, each
 * typed lookup going through Text and then WholeOf or the scaled parse. Every failed lookup adds
 * its name to one shared missing list, which Parse clears, so one Parse comes before the lookups
 * of each file.
 */
#include "files/SettingsFile.h"

#include "platform/decimal_text.h"
#include "platform/file_replace.h"
#include "platform/whole_file.h"

#include <cerrno>

namespace tolvane {
namespace {

constexpr unsigned kFixedDecimals = 6; // "%f"

// Picks one to four bytes by the code point's range: U+00E9 is below 0x800 and gives 0xC3 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    // An odd trailing byte makes no whole unit and is dropped.
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                          static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t u = unit(i);
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, written as four bytes, and the low unit is skipped.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            const std::uint32_t code = 0x10000 + ((u - 0xD800u) << 10) + (unit(i + 1) - 0xDC00u);
            AppendUtf8(out, code);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

CSettingsFileWriter::CSettingsFileWriter(std::string_view root) {
    xml_.Clear();
    xml_.AddElem(root);
}

void CSettingsFileWriter::AddText(std::string_view name, std::string_view text) {
    xml_.AddChildElem(name, text);
}

void CSettingsFileWriter::AddUnsigned(std::string_view name, std::uint32_t value) {
    AddText(name, std::to_string(value));
}

void CSettingsFileWriter::AddSigned(std::string_view name, std::int32_t value) {
    AddText(name, std::to_string(value));
}

void CSettingsFileWriter::AddWholeAsFixed(std::string_view name, std::int64_t value) {
    AddScaledAsFixed(name, value, 0);
}

void CSettingsFileWriter::AddScaledAsFixed(std::string_view name, std::int64_t scaled,
                                           unsigned decimals) {
    // Six decimals exactly: pad the scaled value's own decimals with zeros.
    std::int64_t value = scaled;
    // Each decimal short of six multiplies by ten: 1234 with 2 decimals becomes 12340000, which
    // six decimals print as "12.340000".
    for (unsigned d = decimals; d < kFixedDecimals; ++d) {
        value *= 10;
    }
    AddText(name, platform::FormatScaledDecimal(value, kFixedDecimals));
}

bool SaveSettingsText(const std::string& path, std::string_view text, std::string* error) {
    // The writer's own text names the folder that refused, which a link may have made another.
    return platform::ReplaceFileContents(path, text, nullptr, platform::LinkRule::Follow, error);
}

bool CSettingsFileWriter::Save(const std::string& path, std::string* error) const {
    return SaveSettingsText(path, Text(), error);
}

std::optional<std::string> ReadSettingsFileBytes(const std::string& path) {
    return platform::ReadWholeFile(path, kMaxSettingsFileBytes, platform::LinkRule::Follow).bytes;
}

// On an unreadable file Parse is skipped, so hasRoot_ and the missing list keep what the last
// Parse left. The default empty root accepts any top-level name.
bool CSettingsFileReader::Open(const std::string& path) {
    const auto bytes = ReadSettingsFileBytes(path);
    if (!bytes) {
        return false;
    }
    Parse(*bytes);
    return true;
}

void CSettingsFileReader::Parse(std::string_view bytes, std::string_view root) {
    // Names marked missing in an earlier file never carry over.
    missing_.clear();
    std::string text;
    // Only the UTF-16LE mark switches decoding, and the mark itself is not passed on; anything
    // else, UTF-16 without the mark included, is taken as narrow text.
    if (bytes.size() >= 2 && static_cast<std::uint8_t>(bytes[0]) == 0xFF &&
        static_cast<std::uint8_t>(bytes[1]) == 0xFE) {
        text = Utf16LeToUtf8(bytes.substr(2));
    } else {
        text.assign(bytes);
    }
    // The text ends at its first zero, as a C string does.
    if (const auto zero = text.find('\0'); zero != std::string::npos) {
        text.resize(zero);
    }
    hasRoot_ = xml_.SetDoc(text) && xml_.FindElem(root);
}

std::optional<std::string> CSettingsFileReader::Text(std::string_view name) {
    if (hasRoot_) {
        // Resetting the child position makes each lookup search the root's children from the
        // first; in order, the position stays after the child found last.
        if (!inOrder_) {
            xml_.ResetChildPos();
        }
        if (xml_.FindChildElem(name)) {
            return xml_.GetChildData();
        }
    }
    // Each failed lookup adds exactly one entry, which UnsignedIfPresent relies on to take it
    // back.
    MarkMissing(name);
    return std::nullopt;
}

std::optional<std::uint32_t> CSettingsFileReader::Unsigned(std::string_view name,
                                                           std::uint32_t maximum) {
    return UnsignedOf(name, Text(name), maximum);
}

std::optional<std::uint32_t> CSettingsFileReader::UnsignedOf(std::string_view name,
                                                             const std::optional<std::string>& text,
                                                             std::uint32_t maximum) {
    const auto value = WholeOf(name, text);
    // Only a parsed number out of range is marked here, since Text or WholeOf already marked
    // absent or unparsable text: "-3" parses as -3 and is marked here once.
    if (!value || *value < 0 || *value > maximum) {
        if (value) {
            MarkMissing(name);
        }
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint32_t> CSettingsFileReader::UnsignedIfPresent(std::string_view name,
                                                                    std::uint32_t maximum) {
    const std::size_t missingBefore = missing_.size();
    const auto text = Text(name);
    if (!text) {
        // Dropping back to the earlier size removes just the entry Text added for the absent name.
        missing_.resize(missingBefore); // older files lack it
        return std::nullopt;
    }
    return UnsignedOf(name, text, maximum);
}

std::optional<std::int32_t> CSettingsFileReader::Signed(std::string_view name, std::int32_t minimum,
                                                        std::int32_t maximum) {
    const auto value = Signed64(name);
    if (!value || *value < minimum || *value > maximum) {
        if (value) {
            MarkMissing(name);
        }
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> CSettingsFileReader::Signed64(std::string_view name) {
    return WholeOf(name, Text(name));
}

std::optional<std::int64_t> CSettingsFileReader::WholeOf(std::string_view name,
                                                         const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    // Whole numbers only: "12" is 12, "12.5" or "x" are no whole number.
    if (text->find('.') != std::string::npos) {
        MarkMissing(name);
        return std::nullopt;
    }
    const auto value =
        platform::ParseScaledDecimal(*text, 0, platform::DecimalRounding::TowardZero);
    if (!value) {
        MarkMissing(name);
    }
    return value;
}

std::optional<std::uint32_t> CSettingsFileReader::Scaled(std::string_view name, unsigned decimals,
                                                         std::uint32_t maximum) {
    const auto text = Text(name);
    if (!text) {
        return std::nullopt;
    }
    const auto value =
        platform::ParseScaledDecimal(*text, decimals, platform::DecimalRounding::HalfAwayFromZero);
    // Both a failed parse and a value out of range are marked here, as nothing before marked them:
    // "1.235000" with 2 decimals rounds 123.5 to 124, and "-0.010000" gives -1 and is refused.
    if (!value || *value < 0 || *value > maximum) {
        MarkMissing(name);
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

} // namespace tolvane
