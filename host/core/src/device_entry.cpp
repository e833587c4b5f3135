/*
 * Loads a device plug-in library, binds its four required entry points, and then forwards dialog,
 * firmware-update and version calls to them. LoadPlugin must succeed before the forwarding methods
 * reach any plug-in code. While a stored pointer is null, the matching method returns 0 without
 * calling anything. A failed load fills a PluginLoadError. Its flag says whether the library
 * itself opened. Its text comes from WhyNotLoaded or from the library's last error.
 */
#include "host/device_entry.h"

#include "host/host_texts.h"

namespace pantegra {

namespace {

// Why `module` was not loaded, as the user is told it: the system's text where it has one.
std::string WhyNotLoaded(const platform::DynLibrary& module) {
    using platform::LoadFailure;
    // Failures that have a host text get that text with the failed file's name filled in.
    // CannotOpen joins the file name to the system's own wording. SystemLoader and None leave the
    // switch and use the library's last error instead.
    switch (module.Failure()) {
    case LoadFailure::NotRegularFile:
        return HostText(HostString::LibraryNotAFile, {module.FailedFile()});
    case LoadFailure::Incomplete:
        return HostText(HostString::LibraryIncomplete, {module.FailedFile()});
    case LoadFailure::NotLoadable:
        return HostText(HostString::LibraryNotLoadable, {module.FailedFile()});
    case LoadFailure::CannotOpen:
        return module.FailedFile() + ": " + module.SystemText();
    case LoadFailure::SystemLoader:
    case LoadFailure::None:
        break;
    }
    return module.LastError();
}

} // namespace

bool CDeviceEntry::LoadPlugin(const std::string& path, PluginLoadError& error) {
    // A failure here means the library never opened, so libraryLoaded is false and the text says
    // why.
    if (!module_.Load(path)) {
        error = {false, WhyNotLoaded(module_)};
        return false;
    }
    // Each lookup runs only if the one before it found its function. The first missing export
    // therefore leaves every later pointer null, and that failed lookup is the last one made
    // before LastError is read.
    const auto ping = module_.Function<DevicePingFn>(kDevicePingName);
    const auto startDialog =
        ping ? module_.Function<DeviceStartDialogFn>(kDeviceStartDialogName) : nullptr;
    const auto getDllVersion =
        startDialog ? module_.Function<DeviceGetDllVersionFn>(kDeviceGetDllVersionName) : nullptr;
    const auto updateFirmware =
        getDllVersion ? module_.Function<DeviceUpdateFirmwareFn>(kDeviceUpdateFirmwareName)
                      : nullptr;
    // A null updateFirmware stands for any missing export, because it is looked up only after the
    // other three were found. The library did open, so libraryLoaded is true, and it is unloaded
    // again before returning.
    if (updateFirmware == nullptr) {
        error = {true, module_.LastError()};
        module_.Unload();
        return false;
    }
    // The members are written only after all four exports were found, so a failed load leaves the
    // entry's earlier bindings as they were.
    dllPath_ = path;
    ping_ = ping;
    startDialog_ = startDialog;
    getDllVersion_ = getDllVersion;
    updateFirmware_ = updateFirmware;
    // The plug-in starts with the program, in the language the program starts in.
    if (const auto start = module_.Function<PluginStartFn>(kPluginStartName)) {
        start();
    }
    return true;
}

std::int32_t CDeviceEntry::StartDialog(void* hostFrame, std::uint8_t portIndex,
                                       CConnectionEntry* connection,
                                       std::uint16_t instanceNumber) const {
    // This returns 0 when no plug-in is bound. Otherwise the plug-in receives ReleaseConnection as
    // a callback along with the connection pointer, and its result is returned unchanged.
    if (startDialog_ == nullptr) {
        return 0;
    }
    return startDialog_(hostFrame, portIndex, &ReleaseConnection, connection, instanceNumber);
}

std::int32_t CDeviceEntry::UpdateFirmware(void* hostFrame, std::uint8_t portIndex,
                                          CConnectionEntry* connection,
                                          std::uint16_t instanceNumber) const {
    // This is the same shape as StartDialog: 0 with no binding, otherwise the plug-in's own
    // result.
    if (updateFirmware_ == nullptr) {
        return 0;
    }
    return updateFirmware_(hostFrame, portIndex, &ReleaseConnection, connection, instanceNumber);
}

std::int32_t CDeviceEntry::GetDllVersion(std::uint8_t* productMajor, std::uint8_t* productMinor,
                                         std::uint8_t* productRelease, std::uint8_t* buildNumber,
                                         std::uint8_t* day, std::uint8_t* month,
                                         std::int32_t* year) const {
    // The seven out-pointers are passed straight through for the plug-in to fill. With nothing
    // bound, nothing is written and 0 is returned.
    if (getDllVersion_ == nullptr) {
        return 0;
    }
    return getDllVersion_(productMajor, productMinor, productRelease, buildNumber, day, month,
                          year);
}

} // namespace pantegra
