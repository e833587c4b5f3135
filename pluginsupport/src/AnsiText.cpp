#include "pluginsupport/AnsiText.h"

#include <cerrno>
#include <iconv.h>

namespace {

// Length of the UTF-8 sequence that starts with `lead`, 1 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

// Bytes taken by an invalid or unconvertible sequence at `in`: its lead byte and the
// continuation bytes that follow it, at most as many as the lead announces.
std::size_t SkipLength(const char* in, std::size_t left) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(in[0]));
    std::size_t skip = 1;
    while (skip < length && skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) {
        ++skip;
    }
    return skip;
}

class IconvHandle {
public:
    IconvHandle() : cd_(iconv_open("WINDOWS-1252", "UTF-8")) {}
    ~IconvHandle() {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    bool plainAscii = true;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            plainAscii = false;
            break;
        }
    }
    if (plainAscii) {
        return std::string(utf8);
    }
    IconvHandle conv;
    if (!conv.ok()) {
        // Without a converter only ASCII can be written faithfully.
        for (std::size_t i = 0; i < utf8.size();) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
                ++i;
            } else {
                out.push_back('?');
                i += SkipLength(utf8.data() + i, utf8.size() - i);
            }
        }
        return out;
    }
    out.reserve(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char buffer[256];
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(conv.get(), &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        // Not representable, not valid, or cut short at the end: one "?" for the sequence.
        out.push_back('?');
        const std::size_t skip = SkipLength(in, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where Windows-1252 defines none.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::string Windows1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (const char c : cp1252) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 || byte >= 0xA0) {
            AppendUtf8(out, byte);
        } else {
            const char16_t cp = kHighControls[byte - 0x80];
            AppendUtf8(out, cp != 0 ? cp : 0xFFFD);
        }
    }
    return out;
}

bool FitsWindows1252(std::string_view utf8) {
    return Windows1252ToUtf8(Utf8ToWindows1252(utf8)) == utf8;
}
