// Whether a change-giver window is on the device's own file and the device is plugged in, and
// what the window says when the device's disk goes and comes back. Plain state: the window
// feeds it what it finds on the disk and shows the message it answers.
#pragma once

#include <cstdint>
#include <optional>

namespace cambiora {

// What the window's file looks like when a volume event comes in.
struct FileProbe {
    bool readable = false;               // it opens for reading, exclusively
    std::optional<std::uint32_t> serial; // the serial number in it, when all four bytes read
};

class CKGDeviceLink {
public:
    // `onDevice`: the window was opened on the file a ping found on the device's disk.
    // `serial`: the serial number of the image the window read from it.
    CKGDeviceLink(bool onDevice, std::uint32_t serial)
        : connected_(onDevice), openedFromDevice_(onDevice), deviceSerial_(serial) {}

    bool Connected() const { return connected_; }
    bool OpenedFromDevice() const { return openedFromDevice_; }
    // The serial of the device the window was last connected to.
    std::uint32_t DeviceSerial() const { return deviceSerial_; }

    // A write to the file of a connected device is confirmed first.
    bool AsksBeforeWriting() const { return connected_; }

    // A volume went away. The message to show, when there is one: the device's file is gone
    // from a connected window.
    std::optional<std::uint32_t> OnRemoval(const FileProbe& file);
    // A volume arrived. For a device window that is not connected and whose file is readable:
    // the same serial reconnects it, another one is a different device (the window stays
    // disconnected and says so at every such arrival; so does a file without a whole serial).
    // A connected window whose file holds another serial now (its disk swapped unseen) is
    // disconnected, and says that a different device came.
    std::optional<std::uint32_t> OnArrival(const FileProbe& file);

    // Whether `message`, an answer of OnRemoval or OnArrival, still says what the disk is with
    // the file as it is now: a message that waited for its turn while another box was up is
    // shown only then.
    bool StillHolds(std::uint32_t message, const FileProbe& file) const;

    // The window's image was saved under another file than the device's: from now on it is a
    // window on that file.
    void BecomeFileWindow() { connected_ = openedFromDevice_ = false; }

    // The device's file was read again while connected (its serial is that device's).
    void SetDeviceSerial(std::uint32_t serial) { deviceSerial_ = serial; }

private:
    bool connected_;
    bool openedFromDevice_;
    std::uint32_t deviceSerial_;
};

} // namespace cambiora
