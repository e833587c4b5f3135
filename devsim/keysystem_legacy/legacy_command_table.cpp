#include "keysystem_legacy/legacy_command_table.h"

#include "protocol/LegacyCommands.h"

#include <algorithm>
#include <array>

namespace devsim {
namespace {

using A = LegacyAction;

// Writes use the read command's code plus one and store what that read returns.
constexpr std::array kCommands{
    LegacyCommandSpec{1, 0, 5, A::ReadRecord},      // identity
    LegacyCommandSpec{3, 0, 0, A::Initialise},      //
    LegacyCommandSpec{4, 1, 16, A::ReadBank},       //
    LegacyCommandSpec{5, 5, 0, A::InitialiseKey},   //
    LegacyCommandSpec{8, 9, 0, A::WriteHalf},       //
    LegacyCommandSpec{9, 0, 4, A::ReadRecord},      // reader serial
    LegacyCommandSpec{10, 4, 0, A::WriteRecord},    //
    LegacyCommandSpec{11, 0, 2, A::ReadRecord},     // operator code
    LegacyCommandSpec{12, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{13, 0, 2, A::ReadRecord},     // location code
    LegacyCommandSpec{14, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{15, 0, 2, A::ReadRecord},     // machine code
    LegacyCommandSpec{16, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{19, 0, 2, A::ReadRecord},     // maximum recharge
    LegacyCommandSpec{20, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{21, 0, 2, A::ReadRecord},     // currency number, decimals
    LegacyCommandSpec{22, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{23, 0, 2, A::ReadRecord},     // base value
    LegacyCommandSpec{24, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{25, 0, 2, A::ReadRecord},     // W25
    LegacyCommandSpec{26, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{27, 1, 2, A::ReadEntry, 20},  // prices
    LegacyCommandSpec{28, 3, 0, A::WriteEntry, 20}, //
    LegacyCommandSpec{29, 0, 2, A::ReadRecord},     // multi-vend time
    LegacyCommandSpec{30, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{31, 0, 2, A::ReadRecord},     // W31
    LegacyCommandSpec{32, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{33, 1, 2, A::ReadEntry, 7},   // note values
    LegacyCommandSpec{34, 3, 0, A::WriteEntry, 7},  //
    LegacyCommandSpec{35, 1, 2, A::ReadEntry, 15},  // coin values
    LegacyCommandSpec{36, 3, 0, A::WriteEntry, 15}, //
    LegacyCommandSpec{37, 0, 2, A::ReadRecord},     // recharge unit
    LegacyCommandSpec{38, 2, 0, A::WriteRecord},    //
    LegacyCommandSpec{39, 0, 6, A::ReadClock},      //
    LegacyCommandSpec{40, 6, 0, A::WriteClock},     //
    LegacyCommandSpec{41, 0, 4, A::ReadRecord},     // change record
    LegacyCommandSpec{42, 4, 0, A::WriteRecord},    //
    LegacyCommandSpec{43, 1, 4, A::ReadEntry, 11},  // partial counters
    LegacyCommandSpec{44, 0, 6, A::ReadRecord},     //
    LegacyCommandSpec{45, 0, 0, A::Reset},          //
    LegacyCommandSpec{46, 1, 4, A::ReadEntry, 11},  // total counters
    LegacyCommandSpec{47, 0, 6, A::ReadRecord},     //
    LegacyCommandSpec{48, 0, 0, A::Reset},          //
    LegacyCommandSpec{49, 1, 2, A::ReadEntry, 20},  // sales per product
    LegacyCommandSpec{50, 0, 6, A::ReadRecord},     //
    LegacyCommandSpec{51, 0, 0, A::Reset},          //
    LegacyCommandSpec{52, 1, 2, A::ReadEntry, 7},   // note counters
    LegacyCommandSpec{53, 0, 6, A::ReadRecord},     //
    LegacyCommandSpec{54, 0, 0, A::Reset},          //
    LegacyCommandSpec{55, 1, 2, A::ReadEntry, 15},  // coin counters
    LegacyCommandSpec{56, 0, 6, A::ReadRecord},     //
    LegacyCommandSpec{57, 0, 0, A::Reset},          //
    LegacyCommandSpec{58, 0, 4, A::ReadRecord},     // machine serial
    LegacyCommandSpec{59, 4, 0, A::WriteRecord},    //
    LegacyCommandSpec{60, 1, 4, A::ReadEntry, 100}, // black list
    LegacyCommandSpec{61, 5, 0, A::WriteEntry, 100},
    LegacyCommandSpec{62, 1, 6, A::ReadEntry, 3},  // happy hours
    LegacyCommandSpec{63, 7, 0, A::WriteEntry, 3}, //
    LegacyCommandSpec{64, 1, 4, A::ReadEntry, 3},  // happy-hour counters (1 and 2)
    LegacyCommandSpec{65, 0, 6, A::ReadRecord},    //
    LegacyCommandSpec{66, 0, 0, A::Reset},         //
    LegacyCommandSpec{67, 0, 6, A::ReadRecord},    // bonus record
    LegacyCommandSpec{68, 6, 0, A::WriteRecord},   //
    LegacyCommandSpec{69, 0, 2, A::ReadRecord},    // W69
    LegacyCommandSpec{70, 2, 0, A::WriteRecord},   //
    LegacyCommandSpec{71, 0, 2, A::ReadRecord},    // enabled keys
    LegacyCommandSpec{72, 2, 0, A::WriteRecord},   //
    LegacyCommandSpec{73, 0, 2, A::ReadRecord},    // W73
    LegacyCommandSpec{74, 2, 0, A::WriteRecord},   //
    // The plug-in and this reader share the code of the currency-code write.
    LegacyCommandSpec{legacy_cmd::kReadIsoCurrency, 0, 2, A::ReadRecord},
    LegacyCommandSpec{legacy_cmd::kWriteIsoCurrency, 2, 0, A::WriteRecord},
    LegacyCommandSpec{81, 1, 2, A::ReadEntry, 8},          // line times
    LegacyCommandSpec{82, 3, 0, A::WriteEntry, 8},         //
    LegacyCommandSpec{83, 0, 2, A::ReadRecord},            // W83
    LegacyCommandSpec{84, 2, 0, A::WriteRecord},           //
    LegacyCommandSpec{85, 0, 6, A::ReadRecord},            // bail counters
    LegacyCommandSpec{86, 0, 6, A::ReadRecord},            //
    LegacyCommandSpec{87, 0, 1, A::ResetBail},             //
    LegacyCommandSpec{88, 1, 2, A::ReadEntry, 240, true},  // extended prices
    LegacyCommandSpec{89, 3, 0, A::WriteEntry, 240, true}, //
    LegacyCommandSpec{90, 1, 2, A::ReadEntry, 240, true},  // extended sales
    LegacyCommandSpec{91, 0, 6, A::ReadRecord},            // bonus-key record
    LegacyCommandSpec{92, 6, 0, A::WriteRecord},           //
    LegacyCommandSpec{93, 1, 8, A::ReadEntry, 4, true},    // price-period blocks
    LegacyCommandSpec{94, 9, 0, A::WriteEntry, 4, true},   //
};

} // namespace

const LegacyCommandSpec* FindLegacyCommand(std::uint8_t code) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const LegacyCommandSpec& c) { return c.code == code; });
    return it != kCommands.end() ? &*it : nullptr;
}

} // namespace devsim
