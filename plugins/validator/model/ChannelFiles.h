// The Channels page's file commands without their widgets: saving and loading the channel
// file (with the reference-channel rescaling and its questions) and sending a normalisation
// file. Questions and messages go through callbacks the page answers on its own thread; the
// exchanges (channel type, normalisation) are separate calls for the page's worker, made with
// the window's device lock held. No Qt.
#pragma once

#include "files/ChannelRecord.h"
#include "files/NrxFile.h"
#include "model/UnitGuard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv4hd {

struct ChannelFileUi {
    std::function<bool(std::uint32_t question)> ask; // true for OK
    std::function<void(std::uint32_t message)> tell;
};

// The device's channel type: 240 on a validator inside a change-giver (class 4), else read from
// the device; nullopt when the read fails.
std::optional<std::uint8_t> ReadChannelType(std::uint8_t session, std::uint8_t modelClass);

// Writes the edited records and the channel type into the file, whole or not at all. Returns
// the message to show, 0 when written: 141 when the channel type is unknown (no file), 144
// when the file cannot be written.
std::uint32_t SaveChannelFile(const std::string& path, const ChannelSet& edited,
                              std::optional<std::uint8_t> channelType);

// Reads a channel file for a device of `deviceType` whose edited records are `edited` (their
// channels 63 and 64 are the device's references). Returns the loaded records whose channels
// 1..62 the page takes, or nothing when the load ended.
std::optional<ChannelSet> LoadChannelFile(const std::string& path, std::uint8_t deviceType,
                                          const ChannelSet& edited, const ChannelFileUi& ui);

// True when `loaded` may be taken as it now is: its references equal the device's, or it was
// rescaled to them after the user agreed.
bool RecomputeLoadedChannels(ChannelSet& loaded, const ChannelRecord& device63,
                             const ChannelRecord& device64, const ChannelFileUi& ui);

// The normalisation file for the model class; nothing with `message` 144 (cannot open) or 157
// (too short).
std::optional<NrxImage> ReadNrxFile(const std::string& path, std::uint8_t modelClass,
                                    std::uint32_t& message);

// Start, the 13 blocks, compute (the device may take up to 5 s). Returns 0 when the device
// computed the normalisation, else 242, 161 or 243. Under `unit` (may be null) every step is
// sent only while the guard admits it (a refusal returns its step's message).
std::uint32_t SendNormalisation(std::uint8_t session, const NrxImage& image,
                                CUnitGuard* unit = nullptr);

} // namespace qv4hd
