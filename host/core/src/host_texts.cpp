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

} // namespace pantegra
