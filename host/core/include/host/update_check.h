// Help > Check for Updates: reads the small version file on the maker's download server and
// compares the release it names with the program's own "FileVersion".
//
// Version file: plain 8-bit text "day|month|year|build|download address|"; it is read in one
// piece of at most 512 bytes. Numbers are read like decimal integers (leading blanks skipped,
// a sign allowed, reading stops at the first other character; missing gives 0).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pantegra {

inline constexpr std::size_t kVersionFileMaxBytes = 512;
inline constexpr const char* kUpdateAgent = "Update search";
// The value of the host's HKCU section that overrides the version file's address.
inline constexpr const char* kUpdateAddressValue = "UpdateAddress";

// year << 20 | month << 16 | day << 11 | build, added in 32-bit unsigned arithmetic (a value
// too large for its field spills into the next one).
std::uint32_t ReleaseKey(std::uint32_t day, std::uint32_t month, std::uint32_t year,
                         std::uint32_t build);

struct VersionFile {
    std::uint32_t day = 0;
    std::uint32_t month = 0;
    std::uint32_t year = 0;
    std::uint32_t build = 0;
    std::string downloadAddress; // field 4: up to the next "|" or the end of the text

    std::uint32_t Key() const { return ReleaseKey(day, month, year, build); }
};

// Splits the bytes read at "|"; the text ends at the first NUL byte, if any.
VersionFile ParseVersionFile(std::string_view bytes);

// The key of a "FileVersion" text "day, month, year, build"; a missing text gives 0.
std::uint32_t ProgramReleaseKey(const std::optional<std::string>& fileVersion);

// `address` without the blanks around it when it is an absolute http or https URL with a
// host and nothing a browser would not take as part of one (blanks, control characters);
// nothing otherwise. Only such an address is ever handed to the browser.
std::optional<std::string> WebAddress(std::string_view address);

// The address of the version file: the HKCU value "UpdateAddress" of the host's section
// when it is set, else `builtIn` (string 134).
std::string VersionFileAddress(const std::string& builtIn);

class CUpdateCheck {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{10000};
        std::chrono::milliseconds total{30000};
    };

    // The program's "FileVersion" is read from the running program's version block.
    CUpdateCheck();
    // `fileVersion` stands in for the program's "FileVersion".
    CUpdateCheck(std::optional<std::string> fileVersion, Timeouts timeouts);
    virtual ~CUpdateCheck() = default;

    // The whole check; ends in exactly one of the three reactions below, or in none when the
    // server answered but reading its file failed.
    virtual void Check(const std::string& address);

    // The server's release is newer.
    virtual void OnUpdateAvailable(const std::string& downloadAddress) { (void)downloadAddress; }
    // The program is as new as the server's release or newer.
    virtual void OnUpToDate() {}
    // The server was not reachable, refused the request or sent nothing.
    virtual void OnCheckError() {}

private:
    std::optional<std::string> fileVersion_;
    Timeouts timeouts_;
};

} // namespace pantegra
