// What a plug-in chooses about a firmware update: the string-table ids of the outcomes and of
// the progress dialog's notice, and the port settings of each bootloader. The engine and the
// dialog are shared; only these values differ between the plug-ins.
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

inline constexpr FwUpdateProfile kKeySystemFwProfile{
    {61272, 61273, 61422, 61267, 61268, 61269, 61270, 61264, 61275}, 61274, 126, 1236};
inline constexpr FwUpdateProfile kValidatorFwProfile{
    {259, 260, 261, 267, 266, 262, 265, 263, 264}, 275, 7026, 7317};

// Line speed (index into the handler's baud table) and read time-outs in milliseconds.
struct FwPortSetup {
    std::int32_t baudIndex;
    std::uint32_t readInterval;
    std::uint32_t readMultiplier;
    std::uint32_t readConstant;
};

inline constexpr FwPortSetup kKeySystemFramedPort{4, 1, 0, 500};     // 115200 baud
inline constexpr FwPortSetup kKeySystemLegacyPort{0, 100, 10, 2500}; // 9600 baud
inline constexpr FwPortSetup kValidatorFramedPort{2, 1, 0, 500};     // 38400 baud

// Stores the settings in the handler (before its Open); parity none.
void ApplyPortSetup(CRS232Handler& port, const FwPortSetup& setup);

} // namespace pluginsupport
