// What a plug-in chooses about a firmware update: the string-table ids of the outcomes and of
// the progress dialog's notice, and the port settings of each bootloader. The engine and the
// dialog are shared; each plug-in passes its own values from its entry.
#pragma once

#include <cstdint>

class CRS232Handler;

namespace pluginsupport {

// String-table ids of the outcomes of an update.
struct FwUpdateResultIds {
    std::uint32_t parserInit; // an input is missing or the parser refuses the image
    std::uint32_t length;     // the parser cannot give the image size and start address
    std::uint32_t echoTest;   // no answer to the echo test within 10 s
    std::uint32_t enter;      // the bootloader could not be entered (unlocked)
    std::uint32_t start;      // start frame refused
    std::uint32_t data;       // a data block refused, or the image could not be sent whole
    std::uint32_t end;        // end frame (finish command) refused
    std::uint32_t success;    // exit accepted
    std::uint32_t exit;       // exit refused (not sent)
};

struct FwUpdateProfile {
    FwUpdateResultIds results;
    // "Turn OFF and ON the device in the next 5 seconds, then press OK", shown by the
    // progress dialog while the framed bootloader's echo test runs.
    std::uint32_t powerCycleNotice;
    // The progress dialog's texts in the plug-in's resources, and its progress bar's id.
    std::uint32_t dialogTemplate;
    std::int32_t progressControl;
};

// Line speed (index into the handler's baud table) and read time-outs in milliseconds.
struct FwPortSetup {
    std::int32_t baudIndex;
    std::uint32_t readInterval;
    std::uint32_t readMultiplier;
    std::uint32_t readConstant;
};

// Stores the settings in the handler (before its Open); parity none.
void ApplyPortSetup(CRS232Handler& port, const FwPortSetup& setup);

} // namespace pluginsupport
