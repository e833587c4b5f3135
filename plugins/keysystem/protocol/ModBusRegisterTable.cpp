/*
 * Builds the register image's table at compile time from runs of consecutive addresses, giving
 * each entry its default value, and maps an address back to its position. BuildTable walks kRuns
 * in list order, so positions follow that order, not address order. FindModBusRegister uses the
 * same order to turn an address into a position. Reordering or resizing a run moves every later
 * position, and the run counts must still add up to kModBusRegisterCount.
 */
#include "protocol/ModBusRegisterTable.h"

namespace tolvane {

namespace {

struct Run {
    std::uint16_t first;
    std::uint16_t count;
    ModBusKind kind;
};

// The table is a list of runs of consecutive addresses; the gaps between runs hold nothing.
constexpr Run kRuns[] = {
    {0x0000, 4, ModBusKind::Coil},
    {0x0005, 1, ModBusKind::Coil},
    {0x0007, 10, ModBusKind::Coil},
    {0x8000, 24, ModBusKind::HoldingRegister},
    {0xC000, 3, ModBusKind::InputRegister},
    {0x0100, 2, ModBusKind::Coil},
    {0x0103, 20, ModBusKind::Coil},
    {0x01FF, 18, ModBusKind::Coil},
    {0x8100, 183, ModBusKind::HoldingRegister},
    {0x81FF, 14, ModBusKind::HoldingRegister},
    {0xC200, 208, ModBusKind::InputRegister},
};

struct Default {
    std::uint16_t first;
    std::uint16_t last;
    std::uint16_t value;
};

// Every entry not named here starts at 0.
constexpr Default kDefaults[] = {
    {0xC000, 0xC000, 0x1000}, {0xC001, 0xC001, 0x1035}, {0xC002, 0xC002, 1},
    {0x0100, 0x0101, 1},      {0x010B, 0x010E, 1},      {0x0110, 0x0111, 1},
    {0x01FF, 0x0202, 1},      {0x8100, 0x8100, 5},      {0x8101, 0x8101, 1},
    {0x8102, 0x8102, 0x005D}, {0x810D, 0x810D, 0x1234}, {0x810E, 0x810E, 0x5678},
    {0x810F, 0x810F, 5000},   {0x8110, 0x8110, 0x0201}, {0x8111, 0x8111, 1},
    {0x8119, 0x8119, 5},      {0x811A, 0x811A, 10},     {0x811B, 0x811B, 20},
    {0x811C, 0x811C, 50},     {0x811D, 0x811D, 100},    {0x811E, 0x811E, 200},
    {0x814A, 0x814A, 0x1978}, {0x814B, 0x814B, 2},      {0x814C, 0x814C, 0x0010},
    {0x814D, 0x814D, 0x0201}, {0x814E, 0x814E, 0x0307}, {0x8185, 0x818B, 100},
    {0x81FF, 0x81FF, 5},
};

constexpr std::array<ModBusRegisterEntry, kModBusRegisterCount> BuildTable() {
    std::array<ModBusRegisterEntry, kModBusRegisterCount> table{};
    std::size_t pos = 0;
    for (const Run& run : kRuns) {
        for (std::uint16_t i = 0; i < run.count; ++i) {
            const auto address = static_cast<std::uint16_t>(run.first + i);
            std::uint16_t value = 0;
            for (const Default& d : kDefaults) {
                // When ranges overlap, the last matching entry in kDefaults wins, because the loop
                // does not stop at the first match.
                if (address >= d.first && address <= d.last) {
                    value = d.value;
                }
            }
            table[pos++] = {address, value, run.kind};
        }
    }
    // A run list that does not fill the table exactly fails the build here.
    if (pos != kModBusRegisterCount) {
        // A throw reached during constant evaluation makes BuildTable no constant expression, so
        // the constinit initialization below stops compilation.
        throw "register runs do not add up to the table size";
    }
    return table;
}

} // namespace

constinit const std::array<ModBusRegisterEntry, kModBusRegisterCount> modbusRegisterTable =
    BuildTable();

int FindModBusRegister(std::uint16_t address) {
    for (const Run& run : kRuns) {
        // Testing address >= run.first first keeps the subtraction from going negative.
        if (address >= run.first && address - run.first < run.count) {
            int pos = 0;
            // The position is the sum of the counts of the runs listed before this one plus the
            // offset: 0x0007 gives 4 + 1 + 0 = 5, and 0x0100 gives 42.
            for (const Run& before : kRuns) {
                if (&before == &run) {
                    break;
                }
                pos += before.count;
            }
            return pos + (address - run.first);
        }
    }
    // Addresses in the gaps between runs, such as 0x0004 or 0x0006, end here.
    return -1;
}

} // namespace tolvane
