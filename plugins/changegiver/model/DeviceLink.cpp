#include "model/DeviceLink.h"

#include "model/KGTexts.h"

namespace cambiora {

std::optional<std::uint32_t> CKGDeviceLink::OnRemoval(const FileProbe& file) {
    if (!connected_ || !openedFromDevice_ || file.readable) {
        return std::nullopt;
    }
    connected_ = false;
    return kIdsDeviceRemoved;
}

std::optional<std::uint32_t> CKGDeviceLink::OnArrival(const FileProbe& file) {
    if (!openedFromDevice_ || !file.readable) {
        return std::nullopt;
    }
    if (connected_) {
        // A disk swapped faster than its removal was seen: the file holds another device's
        // configuration now, and the window is no longer connected to its own.
        if (file.serial && *file.serial == deviceSerial_) {
            return std::nullopt;
        }
        connected_ = false;
        return kIdsOtherDeviceReconnected;
    }
    // Compared with the device the window lost, not with whatever the host's re-read of the
    // file put into the image meanwhile: the answer must not depend on which of the two
    // notifications came first. A file too short to hold a serial is not that device.
    if (file.serial && *file.serial == deviceSerial_) {
        connected_ = true;
        return kIdsDeviceReconnected;
    }
    return kIdsOtherDeviceReconnected;
}

bool CKGDeviceLink::StillHolds(std::uint32_t message, const FileProbe& file) const {
    const bool devicesFile = file.serial && *file.serial == deviceSerial_;
    switch (message) {
    case kIdsDeviceRemoved:
        return !connected_ && !file.readable;
    case kIdsDeviceReconnected:
        return connected_ && file.readable && devicesFile;
    case kIdsOtherDeviceReconnected:
        return !connected_ && file.readable && !devicesFile;
    default:
        return true;
    }
}

} // namespace cambiora
