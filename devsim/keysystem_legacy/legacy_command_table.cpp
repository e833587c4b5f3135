/*
 * Describes every command code a legacy reader accepts and finds an entry by its code. Each entry
 * gives the parameter bytes the reader waits for, the reply length, the action, and for indexed
 * commands the table size and whether only extended readers know it. Actions that work on another
 * command's data find it by code order, not by a field: write 28 stores the entry that read 27
 * returns, and reset 45 clears the counters of 43 and dates them in 44. Codes 0, 2, 6, 7, 17, 18,
 * 75 to 78 and any above 94 have no entry.
 */
#include "keysystem_legacy/legacy_command_table.h"

#include <algorithm>
#include <array>

namespace devsim {
namespace {

using A = LegacyAction;

// Writes use the read command's code plus one and store what that read returns.
constexpr std::array kCommands{
    LegacyCommandInfo{1, 0, 5, A::ReadRecord},      // identity
    LegacyCommandInfo{3, 0, 0, A::Initialise},      //
    LegacyCommandInfo{4, 1, 16, A::ReadBank},       //
    LegacyCommandInfo{5, 5, 0, A::InitialiseKey},   //
    LegacyCommandInfo{8, 9, 0, A::WriteHalf},       //
    LegacyCommandInfo{9, 0, 4, A::ReadRecord},      // reader serial
    LegacyCommandInfo{10, 4, 0, A::WriteRecord},    //
    LegacyCommandInfo{11, 0, 2, A::ReadRecord},     // operator code
    LegacyCommandInfo{12, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{13, 0, 2, A::ReadRecord},     // location code
    LegacyCommandInfo{14, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{15, 0, 2, A::ReadRecord},     // machine code
    LegacyCommandInfo{16, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{19, 0, 2, A::ReadRecord},     // maximum recharge
    LegacyCommandInfo{20, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{21, 0, 2, A::ReadRecord},     // currency number, decimals
    LegacyCommandInfo{22, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{23, 0, 2, A::ReadRecord},     // base value
    LegacyCommandInfo{24, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{25, 0, 2, A::ReadRecord},     // W25
    LegacyCommandInfo{26, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{27, 1, 2, A::ReadEntry, 20},  // prices
    LegacyCommandInfo{28, 3, 0, A::WriteEntry, 20}, //
    LegacyCommandInfo{29, 0, 2, A::ReadRecord},     // multi-vend time
    LegacyCommandInfo{30, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{31, 0, 2, A::ReadRecord},     // W31
    LegacyCommandInfo{32, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{33, 1, 2, A::ReadEntry, 7},   // note values
    LegacyCommandInfo{34, 3, 0, A::WriteEntry, 7},  //
    LegacyCommandInfo{35, 1, 2, A::ReadEntry, 15},  // coin values
    LegacyCommandInfo{36, 3, 0, A::WriteEntry, 15}, //
    LegacyCommandInfo{37, 0, 2, A::ReadRecord},     // recharge unit
    LegacyCommandInfo{38, 2, 0, A::WriteRecord},    //
    LegacyCommandInfo{39, 0, 6, A::ReadClock},      //
    LegacyCommandInfo{40, 6, 0, A::WriteClock},     //
    LegacyCommandInfo{41, 0, 4, A::ReadRecord},     // change record
    LegacyCommandInfo{42, 4, 0, A::WriteRecord},    //
    LegacyCommandInfo{43, 1, 4, A::ReadEntry, 11},  // partial counters
    LegacyCommandInfo{44, 0, 6, A::ReadRecord},     //
    LegacyCommandInfo{45, 0, 0, A::Reset},          //
    LegacyCommandInfo{46, 1, 4, A::ReadEntry, 11},  // total counters
    LegacyCommandInfo{47, 0, 6, A::ReadRecord},     //
    LegacyCommandInfo{48, 0, 0, A::Reset},          //
    LegacyCommandInfo{49, 1, 2, A::ReadEntry, 20},  // sales per product
    LegacyCommandInfo{50, 0, 6, A::ReadRecord},     //
    LegacyCommandInfo{51, 0, 0, A::Reset},          //
    LegacyCommandInfo{52, 1, 2, A::ReadEntry, 7},   // note counters
    LegacyCommandInfo{53, 0, 6, A::ReadRecord},     //
    LegacyCommandInfo{54, 0, 0, A::Reset},          //
    LegacyCommandInfo{55, 1, 2, A::ReadEntry, 15},  // coin counters
    LegacyCommandInfo{56, 0, 6, A::ReadRecord},     //
    LegacyCommandInfo{57, 0, 0, A::Reset},          //
    LegacyCommandInfo{58, 0, 4, A::ReadRecord},     // machine serial
    LegacyCommandInfo{59, 4, 0, A::WriteRecord},    //
    LegacyCommandInfo{60, 1, 4, A::ReadEntry, 100}, // black list
    LegacyCommandInfo{61, 5, 0, A::WriteEntry, 100},
    LegacyCommandInfo{62, 1, 6, A::ReadEntry, 3},  // happy hours
    LegacyCommandInfo{63, 7, 0, A::WriteEntry, 3}, //
    LegacyCommandInfo{64, 1, 4, A::ReadEntry, 3},  // happy-hour counters (1 and 2)
    LegacyCommandInfo{65, 0, 6, A::ReadRecord},    //
    LegacyCommandInfo{66, 0, 0, A::Reset},         //
    LegacyCommandInfo{67, 0, 6, A::ReadRecord},    // bonus record
    LegacyCommandInfo{68, 6, 0, A::WriteRecord},   //
    LegacyCommandInfo{69, 0, 2, A::ReadRecord},    // W69
    LegacyCommandInfo{70, 2, 0, A::WriteRecord},   //
    LegacyCommandInfo{71, 0, 2, A::ReadRecord},    // enabled keys
    LegacyCommandInfo{72, 2, 0, A::WriteRecord},   //
    LegacyCommandInfo{73, 0, 2, A::ReadRecord},    // W73
    LegacyCommandInfo{74, 2, 0, A::WriteRecord},   //
    LegacyCommandInfo{79, 0, 2, A::ReadRecord},    // ISO currency code (0x1000 + 3 BCD digits)
    LegacyCommandInfo{80, 2, 0, A::WriteRecord},   //
    LegacyCommandInfo{81, 1, 2, A::ReadEntry, 8},  // line times
    LegacyCommandInfo{82, 3, 0, A::WriteEntry, 8}, //
    LegacyCommandInfo{83, 0, 2, A::ReadRecord},    // W83
    LegacyCommandInfo{84, 2, 0, A::WriteRecord},   //
    LegacyCommandInfo{85, 0, 6, A::ReadRecord},    // bail counters
    LegacyCommandInfo{86, 0, 6, A::ReadRecord},    //
    LegacyCommandInfo{87, 0, 1, A::ResetBail},     //
    LegacyCommandInfo{88, 1, 2, A::ReadEntry, 240, true},  // extended prices
    LegacyCommandInfo{89, 3, 0, A::WriteEntry, 240, true}, //
    LegacyCommandInfo{90, 1, 2, A::ReadEntry, 240, true},  // extended sales
    LegacyCommandInfo{91, 0, 6, A::ReadRecord},            // bonus-key record
    LegacyCommandInfo{92, 6, 0, A::WriteRecord},           //
    LegacyCommandInfo{93, 1, 8, A::ReadEntry, 4, true},    // price-period blocks
    LegacyCommandInfo{94, 9, 0, A::WriteEntry, 4, true},   //
};

} // namespace

// Scans the table from the front and returns the first entry whose code matches. Every code
// appears once, so the order affects only how far the scan runs: code 1 is found at once, code 94
// after all 85 entries. The pointer refers to the static table, so it stays valid for the whole
// program and a caller may keep it.
const LegacyCommandInfo* FindLegacyCommand(std::uint8_t code) {
    // The lambda takes the code by reference; find_if stops at the first match, so a code with no
    // entry, e.g. 6, compares against all 85 entries and yields end().
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const LegacyCommandInfo& c) { return c.code == code; });
    // end() means no entry has this code; otherwise the address of the table element itself is
    // returned, so two lookups of the same code give the same pointer.
    return it != kCommands.end() ? &*it : nullptr;
}

} // namespace devsim
