// The coils and registers of the key-system ModBus readers that the plug-in knows of, with the
// values its register image starts with. Positions in the table are positions in the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvane {

enum class ModBusKind : std::uint32_t {
    Coil = 0,
    DiscreteInput = 1,
    HoldingRegister = 2,
    InputRegister = 3,
};

struct ModBusRegisterEntry {
    std::uint16_t address;
    std::uint16_t defaultValue;
    ModBusKind kind;
};

constexpr std::size_t kModBusRegisterCount = 487;

extern const std::array<ModBusRegisterEntry, kModBusRegisterCount> modbusRegisterTable;

// Position of the entry with this address, or -1 when the address is not in the table.
// Addresses are unique across kinds.
int FindModBusRegister(std::uint16_t address);

} // namespace tolvane
