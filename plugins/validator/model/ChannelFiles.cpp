/*
 * Joins the Channels page's file commands to file I/O, the CSV codec, reference rescaling and the
 * device. LoadChannelFile reads, decodes and then questions the user through ChannelFileUi.
 * RecomputeLoadedChannels compares the file's references against the device's channels 63 and 64,
 * which are edited[62] and edited[63]. SendNormalisation passes each of its steps through
 * SendGuarded.
 */
#include "model/ChannelFiles.h"

#include "files/ChannelCsv.h"
#include "files/ChannelScaling.h"
#include "files/FileIo.h"
#include "model/ValidatorTextIds.h"

#include <serilon/Serilon.h>

namespace qv4hd {
namespace {

// A channel file is some 9 KiB; what lies beyond this is not read and makes the file faulty.
constexpr std::size_t kChannelFileLimit = 1 << 20;

} // namespace

std::optional<std::uint8_t> ReadChannelType(std::uint8_t session, std::uint8_t modelClass) {
    if (modelClass == 4) {
        // Class 4 answers 240 without asking the device.
        return std::uint8_t{240};
    }
    std::uint8_t type = 0;
    if (CCT_CustomReadChannelType(session, &type) == 0) {
        return std::nullopt;
    }
    return type;
}

std::uint32_t SaveChannelFile(const std::string& path, const ChannelSet& edited,
                              std::optional<std::uint8_t> channelType) {
    if (!channelType) {
        return kIdsErrorExecuting;
    }
    const std::string text = EncodeChannelCsv(edited, *channelType);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return WriteFileWhole(path, {bytes, text.size()}) ? 0 : kIdsErrorOpeningFile;
}

std::optional<ChannelSet> LoadChannelFile(const std::string& path, std::uint8_t deviceType,
                                          const ChannelSet& edited, const ChannelFileUi& ui) {
    // Reading one byte past the limit tells a file of exactly the limit from a longer one.
    const auto bytes = ReadFileBytes(path, kChannelFileLimit + 1);
    if (!bytes) {
        ui.tell(kIdsErrorOpeningFile);
        return std::nullopt;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const bool cut = text.size() > kChannelFileLimit;
    if (cut) {
        // Cuts back to the last whole line within the limit; with no line break, npos + 1 wraps to
        // 0 and the text becomes empty.
        text = text.substr(0, text.rfind('\n', kChannelFileLimit) + 1);
    }
    LoadedChannelCsv loaded = DecodeChannelCsv(text);
    if (!loaded.hasHeader) {
        ui.tell(kIdsErrorReadingFile);
        return std::nullopt;
    }
    // The type question comes before the faulty-file message, so declining it ends the load
    // without that message.
    if (loaded.channelType != deviceType && !ui.ask(kIdsOtherChannelType)) {
        return std::nullopt;
    }
    if (loaded.faulty || cut) {
        ui.tell(kIdsErrorReadingFile);
    }
    // When rescaling is declined or fails, the user may still take the records as they stand.
    if (RecomputeLoadedChannels(loaded.channels, edited[62], edited[63], ui) ||
        ui.ask(kIdsLoadAnyway)) {
        return loaded.channels;
    }
    return std::nullopt;
}

bool RecomputeLoadedChannels(ChannelSet& loaded, const ChannelRecord& device63,
                             const ChannelRecord& device64, const ChannelFileUi& ui) {
    if (SameReferences(loaded, device63, device64)) {
        return true;
    }
    if (!ui.ask(kIdsRecomputeChannels)) {
        return false;
    }
    switch (RescaleLoadedChannels(loaded, device63, device64)) {
    case ScaleResult::Done:
        return true;
    case ScaleResult::DeviceReferencesMeaningless:
        ui.tell(kIdsDeviceReferencesMeaningless);
        return false;
    case ScaleResult::FileReferencesMeaningless:
        ui.tell(kIdsFileReferencesMeaningless);
        return false;
    }
    // Reached only for a ScaleResult value the switch does not list.
    return false;
}

std::optional<NrxImage> ReadNrxFile(const std::string& path, std::uint8_t modelClass,
                                    std::uint32_t& message) {
    // The data and its type byte are all that DecodeNrxFile looks at, so nothing beyond them is
    // read.
    const auto bytes = ReadFileBytes(path, NrxDataSize(modelClass) + 1);
    if (!bytes) {
        message = kIdsErrorOpeningFile;
        return std::nullopt;
    }
    auto image = DecodeNrxFile(*bytes, modelClass);
    message = image ? 0 : kIdsErrorReadingFile;
    return image;
}

std::uint32_t SendNormalisation(std::uint8_t session, const NrxImage& image, CUnitGuard* unit) {
    // Each exchange is wrapped on its own, so the guard can refuse any single step.
    const auto send = [unit](const std::function<bool()>& exchange) {
        return SendGuarded(unit, exchange);
    };
    if (!send([&] { return CCT_CustomNormalizzazione(session, 0) != 0; })) {
        return kIdsNormalisationStartFailed;
    }
    for (std::size_t b = 0; b < kNrxBlockCount; ++b) {
        if (!send([&] {
                // Block numbers run on from firstBlock: with firstBlock 10, block b = 2 is sent as
                // block 12 with buffer bytes 128 to 191.
                return CCT_WriteDataBlock(session, static_cast<std::uint8_t>(image.firstBlock + b),
                                          image.buffer.data() + b * kNrxBlockSize,
                                          kNrxBlockSize) != 0;
            })) {
            return kIdsErrorWritingBlock;
        }
    }
    return send([&] { return CCT_CustomNormalizzazione(session, 1) != 0; })
               ? 0
               : kIdsNormalisationComputeFailed;
}

} // namespace qv4hd
