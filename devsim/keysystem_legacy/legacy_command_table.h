// What a legacy key-system reader knows of each command: how many parameter bytes it waits
// for, how long its reply is (0: a status byte), and what it does.
#pragma once

#include <cstdint>

namespace devsim {

enum class LegacyAction : std::uint8_t {
    ReadRecord,  // replies the record kept under this command
    WriteRecord, // stores the parameters as the record of the command before
    ReadEntry,   // [index] -> the entry kept under this command
    WriteEntry,  // [index, value] stores the entry of the command before
    ReadClock,
    WriteClock,
    Reset,      // clears the counters two commands before and dates them (one before)
    ResetBail,  // the same for the bail counters, answering with one byte 0
    Initialise, // the reader's own initialisation
    ReadBank,   // [bank] -> 16 bytes of the key in the field
    WriteHalf,  // [half, 8 bytes] -> status
    InitialiseKey,
};

struct LegacyCommandInfo {
    std::uint8_t code;
    std::uint8_t params;
    std::uint8_t replyLength;
    LegacyAction action;
    std::uint16_t entries = 0; // indexed commands: how many entries the table has
    bool extendedOnly = false; // only 120-line readers know it
};

// The command with this code, or nullptr for a code the reader does not know.
const LegacyCommandInfo* FindLegacyCommand(std::uint8_t code);

} // namespace devsim
