/*
 * Builds what the About box lists. The version line is made from the comma-separated product and
 * file version strings. Each registered plug-in gets one row, and its version is asked for through
 * GetDllVersion at the moment the rows are built.
 */
#include "host/about_texts.h"

#include <cstdio>

namespace pantegra {
namespace {

// Replaces every occurrence of `from`, left to right, in one pass.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Searching resumes after the inserted text, so a `to` that contains `from` is not
        // replaced again and the loop ends.
        pos += to.size();
    }
    return text;
}

} // namespace

std::string VersionDisplayText(const std::string& productVersion, const std::string& fileVersion) {
    // Only the product part is turned to dots here, so the later comma-to-slash pass touches just
    // the file version.
    std::string text = ReplaceAll(ReplaceAll(productVersion, ",", "."), " ", "");
    text += " - Build " + fileVersion;
    // "24, 10, 2012, 0" becomes "24/ 10/ 2012/ 0" and then "24/10/2012/0" once the blank after
    // each slash is dropped.
    return ReplaceAll(ReplaceAll(text, ",", "/"), "/ ", "/");
}

std::vector<DeviceVersionRow> DeviceVersionRows(const DeviceTable& devices) {
    std::vector<DeviceVersionRow> rows;
    for (const auto& [name, device] : devices) {
        DeviceVersionRow row;
        row.name = device->GetName();
        std::uint8_t major = 0, minor = 0, release = 0, build = 0, day = 0, month = 0;
        std::int32_t year = 0;
        // The outputs start at zero. A zero return, including an unbound export, leaves version
        // and build empty.
        if (device->GetDllVersion(&major, &minor, &release, &build, &day, &month, &year) != 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%d.%d.%d - %d", major, minor, release, build);
            row.version = text;
            std::snprintf(text, sizeof text, "%02d-%02d-%04d", day, month, static_cast<int>(year));
            row.build = text;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace pantegra
