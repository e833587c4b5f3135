/*
 * Looks up host texts by HostString id, first in the satellite tables set with
 * SetHostSatelliteTexts and then in the built-in tables. It also fills %1 to %9 with given
 * arguments. The satellite pointer is module state read on every lookup, so the tables it names
 * must outlive all later calls.
 */
#include "host/host_texts.h"

#include <string_view>

#include "host/host_resources.h"

namespace pantegra {
namespace {

// The tables of the satellite in force; nullptr: the built-in texts only.
const PantegraResourceTables* satelliteTexts = nullptr;

const char* Find(const PantegraResourceTables* tables, std::uint32_t id) {
    if (tables == nullptr) {
        return nullptr;
    }
    // This is a linear scan: the first matching id with non-null text wins.
    for (std::uint32_t i = 0; i < tables->stringCount; ++i) {
        if (tables->strings[i].id == id && tables->strings[i].text != nullptr) {
            return tables->strings[i].text;
        }
    }
    return nullptr;
}

} // namespace

void SetHostSatelliteTexts(const PantegraResourceTables* tables) {
    satelliteTexts = tables;
}

std::string HostText(HostString id) {
    const auto number = static_cast<std::uint32_t>(id);
    if (const char* text = Find(satelliteTexts, number)) {
        return text;
    }
    const char* text = Find(&HostResourceTables(), number);
    return text != nullptr ? text : std::string();
}

std::string HostText(HostString id, std::initializer_list<std::string> args) {
    const std::string text = HostText(id);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const auto index = static_cast<std::size_t>(next - '1');
        // Only a digit that names an existing argument is replaced. With two args, %2 becomes the
        // second argument and %3 is copied as written.
        if (text[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
            out += *(args.begin() + index); // a replacement is never searched again
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace pantegra
