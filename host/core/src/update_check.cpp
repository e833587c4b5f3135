/*
 * Decides whether a newer release exists by fetching a short version file and comparing it with
 * the program's own file version. Both sides are reduced to one number by ReleaseKey, so a later
 * year, month, day or build compares greater. Check reports open failures and empty files through
 * OnCheckError and stays silent when reading broke. Otherwise it calls OnUpdateAvailable with the
 * file's address or OnUpToDate. WebAddress separately accepts only http and https addresses that
 * have a host.
 */
#include "host/update_check.h"

#include "common/c_integer.h"
#include "common/ui_language.h"
#include "common/version_info.h"
#include "common/version_septet.h"
#include "host/http_get.h"
#include "platform/registry.h"

namespace pantegra {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only ASCII capitals are lowered, so the result does not depend on the locale. The prefix
        // must be given in lowercase.
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Packs a release into bits: build in the low 11, day from bit 11, month from bit 16 and year from
// bit 20. Day 2, month 1, year 1, build 5 gives 1048576 + 65536 + 4096 + 5 = 1118213. The order
// holds only while build < 2048, day < 32 and month < 16.
std::uint32_t ReleaseKey(std::uint32_t day, std::uint32_t month, std::uint32_t year,
                         std::uint32_t build) {
    return (year << 20) + (month << 16) + (day << 11) + build;
}

// Reads up to five '|'-separated fields from the text before any NUL byte: day, month, year, build
// and download address. With "3|4|5|6|x" all five are filled. A sixth field is ignored, and any
// fields a shorter text lacks stay empty and are handed to ReadCInteger as empty views.
VersionFile ParseVersionFile(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string_view fields[5];
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t bar = bytes.find('|');
        fields[i] = bytes.substr(0, bar);
        if (bar == std::string_view::npos) {
            break;
        }
        bytes.remove_prefix(bar + 1);
    }
    VersionFile v;
    v.day = ReadCInteger(fields[0]);
    v.month = ReadCInteger(fields[1]);
    v.year = ReadCInteger(fields[2]);
    v.build = ReadCInteger(fields[3]);
    v.downloadAddress = std::string(fields[4]);
    return v;
}

std::uint32_t ProgramReleaseKey(const std::optional<std::string>& fileVersion) {
    return ReleaseKey(VersionField(fileVersion, 0), VersionField(fileVersion, 1),
                      VersionField(fileVersion, 2), VersionField(fileVersion, 3));
}

std::optional<std::string> WebAddress(std::string_view address) {
    address = Trimmed(address);
    std::size_t rest = 0;
    if (StartsWithNoCase(address, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(address, "http://")) {
        rest = 7;
    } else {
        return std::nullopt;
    }
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return std::nullopt;
        }
    }
    // A host must follow the scheme ("https:///x" and "https://" have none).
    const std::string_view authority =
        address.substr(rest, address.find_first_of("/?#", rest) - rest);
    const std::size_t at = authority.rfind('@');
    const std::string_view host =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty() || host.front() == ':') {
        return std::nullopt;
    }
    return std::string(address);
}

std::string VersionFileAddress(const std::string& builtIn) {
    const auto stored = platform::Registry::QueryString(platform::Hive::CurrentUser,
                                                        kHostProfileKey, kUpdateAddressValue);
    // A non-empty value stored under the current user's profile key overrides the built-in
    // address.
    return stored && !stored->empty() ? *stored : builtIn;
}

CUpdateCheck::CUpdateCheck() : fileVersion_(CVersionInfo().GetFileVersion()) {}

CUpdateCheck::CUpdateCheck(std::optional<std::string> fileVersion, Timeouts timeouts)
    : fileVersion_(std::move(fileVersion)), timeouts_(timeouts) {}

void CUpdateCheck::Check(const std::string& address) {
    const std::uint32_t ownKey = ProgramReleaseKey(fileVersion_);

    HttpGetRequest request;
    request.url = address;
    request.agent = kUpdateAgent;
    request.connectTimeout = timeouts_.connect;
    request.totalTimeout = timeouts_.total;
    request.maxBytes = kVersionFileMaxBytes;
    const HttpGetResult result = HttpGetFirstBytes(request);
    switch (result.status) {
    case HttpGetStatus::OpenFailed:
        OnCheckError();
        return;
    case HttpGetStatus::ReadFailed:
        // The server answered but its file could not be read: no message.
        return;
    case HttpGetStatus::Ok:
        break;
    }
    // An empty 2xx body counts as a failed check, not as an old version.
    if (result.body.empty()) {
        OnCheckError();
        return;
    }
    const VersionFile server = ParseVersionFile(result.body);
    // Only a strictly greater key means an update; an equal key reports up to date.
    if (server.Key() > ownKey) {
        OnUpdateAvailable(server.downloadAddress);
    } else {
        OnUpToDate();
    }
}

} // namespace pantegra
