// What the host calls: finding a validator, opening its window, the versions.
#include <QMainWindow>

#include "common/plugin_interface.h"
#include "pluginsupport/PluginApp.h"
#include "serilon/Serilon.h"
#include "ui/QV7MainDialog.h"

namespace {

// The build codes of the family: whole length and the prefix that must match.
struct BuildCodeRow {
    std::uint32_t length;
    std::string_view prefix;
};
constexpr BuildCodeRow kBuildCodes[] = {
    {10, "QV4 HD"}, // the coin validator
    {7, "KG6 "},    // the validator inside the change-giver
};

constexpr std::uint8_t kDeviceAddress = 2;

} // namespace

namespace qv4hd {

bool IsFamilyBuildCode(const std::uint8_t* reply, std::uint32_t length) {
    for (const BuildCodeRow& row : kBuildCodes) {
        if (length == row.length && std::string_view(reinterpret_cast<const char*>(reply),
                                                     row.prefix.size()) == row.prefix) {
            return true;
        }
    }
    return false;
}

} // namespace qv4hd

extern "C" std::int32_t Device_Ping(std::uint8_t portIndex) {
    pluginsupport::StartPlugin();
    std::uint8_t session = 0xFF;
    const int open = CCT_StartSession(portIndex, 0, 3, &session, kDeviceAddress);
    std::int32_t answer = 0;
    if (open != 0) {
        std::uint8_t reply[255] = {};
        std::uint32_t length = 0;
        if (CCT_RequestBuildCode(session, reply, &length) != 0 && length <= sizeof reply) {
            answer = qv4hd::IsFamilyBuildCode(reply, length) ? 1 : 0;
        }
    }
    if (session != 0xFF) {
        CCT_EndSession(session); // a failed start keeps its slot until it is ended
    }
    return answer;
}

extern "C" std::int32_t Device_StartDialog(void* hostFrame, std::uint8_t portIndex,
                                           ReleaseCallback release, void* releaseArg,
                                           std::uint16_t instanceNumber) {
    pluginsupport::StartPlugin();
    auto* window = new qv4hd::CQV7MainDialog();
    window->hostFrame = static_cast<QMainWindow*>(hostFrame);
    window->portIndex = portIndex;
    window->releaseCallback = release;
    window->releaseArg = releaseArg;
    window->instanceNumber = instanceNumber;
    if (!window->ShowModeless()) {
        delete window; // gives the connection back
    }
    return 1;
}

extern "C" PANTEGRA_PLUGIN_EXPORT std::int32_t
QV7_GetCCTDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                     std::uint8_t* productRelease, std::uint8_t* buildNumber, std::uint8_t* day,
                     std::uint8_t* month, std::int32_t* year) {
    CCT_GetCurrentDllInfo(productMajor, productMinor, productRelease, buildNumber, day, month,
                          year);
    return 1;
}
