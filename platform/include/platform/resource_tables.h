// The tables of a module's texts in plain C layout, shared by a module and its satellite
// libraries. A satellite includes only this header (it needs no Qt).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" {

// One string-table entry: numeric id to UTF-8 text.
struct PantegraStringEntry {
    std::uint32_t id;
    const char* text;
};

// One text of a dialog or a menu. `owner` is the dialog template (or menu resource) id, `item`
// the control (or command) id; item 0 is the dialog's caption.
struct PantegraDialogEntry {
    std::uint32_t owner;
    std::uint32_t item;
    const char* text;
};

// A text found by name, for items without a numeric id (menu titles, labels without an id).
struct PantegraKeyedEntry {
    const char* key;
    const char* text;
};

struct PantegraResourceTables {
    std::uint32_t abiVersion; // PANTEGRA_RESOURCE_ABI_VERSION
    const PantegraStringEntry* strings;
    std::uint32_t stringCount;
    const PantegraDialogEntry* dialogItems;
    std::uint32_t dialogItemCount;
    const PantegraKeyedEntry* keyed;
    std::uint32_t keyedCount;
};

// The one function a satellite exports (name: PANTEGRA_SATELLITE_EXPORT_NAME). The tables it
// returns stay valid while the library is loaded.
typedef const PantegraResourceTables* (*PantegraGetResourceTablesFn)(void);

} // extern "C"

#define PANTEGRA_RESOURCE_ABI_VERSION 1u
#define PANTEGRA_SATELLITE_EXPORT_NAME "Pantegra_GetResourceTables"

// Defines the satellite export in a satellite's source file:
//   static constexpr PantegraResourceTables kTables = uikit::MakeResourceTables(kStrings, ...);
//   PANTEGRA_SATELLITE_EXPORT(kTables)
#define PANTEGRA_SATELLITE_EXPORT(tables)                                                          \
    extern "C" __attribute__((visibility("default"))) const PantegraResourceTables*                \
    Pantegra_GetResourceTables(void) {                                                             \
        return &(tables);                                                                          \
    }

namespace uikit {

using StringEntry = PantegraStringEntry;
using DialogEntry = PantegraDialogEntry;
using KeyedEntry = PantegraKeyedEntry;
using ResourceTables = PantegraResourceTables;
using GetResourceTablesFn = PantegraGetResourceTablesFn;

// Builds the table header from arrays of entries (any of them may be left out).
constexpr ResourceTables MakeResourceTables(std::span<const StringEntry> strings,
                                            std::span<const DialogEntry> dialogItems = {},
                                            std::span<const KeyedEntry> keyed = {}) {
    return ResourceTables{PANTEGRA_RESOURCE_ABI_VERSION,
                          strings.data(),
                          static_cast<std::uint32_t>(strings.size()),
                          dialogItems.data(),
                          static_cast<std::uint32_t>(dialogItems.size()),
                          keyed.data(),
                          static_cast<std::uint32_t>(keyed.size())};
}

// One string table made of several lists, in their order, for a module whose texts come
// partly from a list that another module shares.
template <std::size_t... N>
constexpr std::array<StringEntry, (N + ...)> JoinStrings(const StringEntry (&... parts)[N]) {
    std::array<StringEntry, (N + ...)> out{};
    auto at = out.begin();
    ((at = std::copy(std::begin(parts), std::end(parts), at)), ...);
    return out;
}

} // namespace uikit
