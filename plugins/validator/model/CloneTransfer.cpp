/*
 * Copies a validator's storage layout, identity texts, configuration blocks, channel records, coin
 * identifiers and channel type into a clone image, and commits it to a file only when every step
 * has succeeded. For the reverse direction, ReadCloneReceiver gathers the receiving device's facts
 * first. QuestionsFor and WriteCloneFile both read those facts, so the receiver must be read
 * before either is called. Every transfer reports its byte counts through the progress callback.
 * Every exchange in WriteCloneFile goes through SendGuarded with the caller's unit guard.
 */
#include "model/CloneTransfer.h"

#include "files/ChannelScaling.h"
#include "model/ChannelExchange.h"
#include "model/DataUtils.h"
#include "model/ValidatorTextIds.h"

#include <platform/file_replace.h>
#include <serilon/Serilon.h>

#include <algorithm>
#include <optional>

namespace qv4hd {
namespace {

// Size of every reply buffer here, and the length each request is given on entry.
constexpr std::uint32_t kCloneReplySize = 255;

// The first two fields come from bytes 1 and 2 of the data-storage reply, and the first
// configuration block from a separate request.
struct Storage {
    std::uint8_t readableBlocks = 0;
    std::uint8_t bytesPerBlock = 0;
    std::uint8_t firstBlock = 0;
};

// Byte 0 of the storage reply is not used. Because of short-circuit evaluation, the first-block
// request is sent only after the storage reply has succeeded with at least three bytes.
std::optional<Storage> ReadStorage(std::uint8_t session) {
    std::uint8_t reply[kCloneReplySize];
    std::uint32_t length = kCloneReplySize;
    Storage s;
    if (CCT_RequestDataStorage(session, reply, &length) == 0 || length < 3 ||
        CCT_CustomReadFirstCfgBlock(session, &s.firstBlock) == 0) {
        return std::nullopt;
    }
    s.readableBlocks = reply[1];
    s.bytesPerBlock = reply[2];
    return s;
}

// A text reply (firmware revision, product code); empty when the read fails.
std::string ReadText(std::uint8_t session,
                     int (*read)(std::uint8_t, std::uint8_t*, std::uint32_t*)) {
    std::uint8_t reply[kCloneReplySize];
    std::uint32_t length = kCloneReplySize;
    // A length beyond the buffer is refused. A zero-length reply gives an empty string, which
    // every caller here treats as a failure.
    if (read(session, reply, &length) == 0 || length > kCloneReplySize) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(reply), length);
}

// Any result other than Ok, including a reply of the wrong length, yields nothing.
std::optional<ChannelRecord> ReadChannel(std::uint8_t session, std::uint8_t channel) {
    ChannelRecord record;
    if (ReadChannelRecord(session, channel, record) != ChannelRead::Ok) {
        return std::nullopt;
    }
    return record;
}

} // namespace

std::size_t CloneReceiver::ConfigurationLength() const {
    return qv4hd::ConfigurationLength(readableBlocks, bytesPerBlock, firstBlock);
}

// On every early return the atomic file is left uncommitted. The identity texts are read before
// the file is created, so a device failure is reported before any file is touched.
std::uint32_t CloneToFile(const CloneSource& source, const std::string& path,
                          const CloneProgress& progress) {
    const std::uint8_t session = source.session;
    const std::optional<Storage> storage = ReadStorage(session);
    if (!storage) {
        return kIdsErrorExecuting;
    }
    const std::string revision = ReadText(session, &CCT_CustomRequestFirmwareRevision);
    const std::string product = ReadText(session, &CCT_RequestProductCode);
    if (revision.empty() || product.empty()) {
        return kIdsErrorExecuting;
    }
    platform::CAtomicFile file;
    if (!file.Create(path, platform::LinkRule::Follow)) {
        return kIdsErrorOpeningFile;
    }
    CloneImage image;
    image.revision = FitRevision(revision);
    image.product = FitProductCode(product);
    image.firstBlock = storage->firstBlock;
    progress(kCloneHeaderSize);
    std::uint8_t reply[kCloneReplySize];
    // The loop covers blocks firstBlock up to readableBlocks−1; first 2 and readable 10 gives 8
    // blocks, and first ≥ readable gives none. The unsigned counter cannot wrap when
    // readableBlocks is 255.
    for (unsigned b = storage->firstBlock; b < storage->readableBlocks; ++b) {
        std::uint32_t length = kCloneReplySize;
        if (CCT_ReadDataBlock(session, static_cast<std::uint8_t>(b), reply, &length) == 0) {
            return kIdsErrorExecuting;
        }
        if (length != storage->bytesPerBlock) {
            return kIdsDataBlockSize;
        }
        image.configuration.insert(image.configuration.end(), reply, reply + length);
        progress(length);
    }
    // All kChannelCount channels are saved, including the last ones, which serve as references
    // when a clone is written back.
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const auto channel = ReadChannel(session, static_cast<std::uint8_t>(c + 1));
        if (!channel) {
            return kIdsErrorExecuting;
        }
        image.channels[c] = *channel;
        progress(kChannelRecordSize);
    }
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        std::uint32_t length = kCloneReplySize;
        if (CCT_RequestCoinId(session, static_cast<std::uint8_t>(c + 1), reply, &length) == 0) {
            return kIdsErrorExecuting;
        }
        // An identifier is six characters; a shorter reply is zero-filled.
        std::copy_n(reply, std::min<std::size_t>(length, kCloneCoinIdSize),
                    image.coinIds[c].begin());
        progress(kCloneCoinIdSize);
    }
    // Model class 4 is given a fixed channel type without sending a request.
    if (source.modelClass == 4) {
        image.channelType = 0xF0;
    } else if (CCT_CustomReadChannelType(session, &image.channelType) == 0) {
        return kIdsErrorExecuting;
    }
    const std::vector<std::uint8_t> bytes = EncodeCloneFile(image);
    // A failed commit is reported as a file error, like a failed write.
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        return kIdsErrorOpeningFile;
    }
    // The final 3 progress bytes are counted only after the commit.
    progress(3);
    return kIdsConfigurationDownloaded;
}

// Both reference channels and the storage are requested before any result is checked. A later
// failure returns false with part of `receiver` already filled in. The channel-type request comes
// last, and its success is the result.
bool ReadCloneReceiver(std::uint8_t session, CloneReceiver& receiver) {
    const auto r63 = ReadChannel(session, 63);
    const auto r64 = ReadChannel(session, 64);
    const std::optional<Storage> storage = ReadStorage(session);
    if (!r63 || !r64 || !storage) {
        return false;
    }
    receiver.reference63 = *r63;
    receiver.reference64 = *r64;
    receiver.readableBlocks = storage->readableBlocks;
    receiver.bytesPerBlock = storage->bytesPerBlock;
    receiver.firstBlock = storage->firstBlock;
    const std::string revision = ReadText(session, &CCT_CustomRequestFirmwareRevision);
    const std::string product = ReadText(session, &CCT_RequestProductCode);
    if (revision.empty() || product.empty()) {
        return false;
    }
    receiver.revision = FitRevision(revision);
    receiver.product = FitProductCode(product);
    return CCT_CustomReadChannelType(session, &receiver.channelType) != 0;
}

CloneQuestions QuestionsFor(const DecodedClone& file, const CloneReceiver& receiver) {
    CloneQuestions q;
    const CloneImage& image = file.image;
    q.otherChannelType = image.channelType != receiver.channelType;
    q.otherFirmware = image.revision != receiver.revision;
    // Only the first six bytes of the product code are compared.
    q.otherProduct =
        !std::equal(image.product.begin(), image.product.begin() + 6, receiver.product.begin());
    // The length question compares the file's configuration size with the length the receiver's
    // storage facts give.
    q.otherLength = image.configuration.size() != receiver.ConfigurationLength();
    return q;
}

// Once the configuration is written, the programming date is stamped on every path except a failed
// block write. When either set of scaling references is meaningless, no channel or coin identifier
// is sent. The database version is stamped after the channel loop even when an upload failed. Coin
// identifiers are sent only when every channel was written. The stamps' own results are ignored,
// and a return of 0 means everything went through.
std::uint32_t WriteCloneFile(std::uint8_t session, std::uint16_t baseYear, const DecodedClone& file,
                             const CloneReceiver& receiver, const CloneProgress& progress,
                             CUnitGuard* unit) {
    const auto send = [unit](const std::function<bool()>& exchange) {
        return SendGuarded(unit, exchange);
    };
    const CloneImage& image = file.image;
    const std::size_t size = receiver.bytesPerBlock;
    // Only whole blocks of the file's own configuration, never bytes beyond it.
    const std::size_t blocks = size == 0 ? 0
                                         : std::min(image.configuration.size() / size,
                                                    receiver.ConfigurationLength() / size);
    for (std::size_t i = 0; i < blocks; ++i) {
        const auto number = static_cast<std::uint8_t>(receiver.firstBlock + i);
        if (!send([&] {
                return CCT_WriteDataBlock(session, number, image.configuration.data() + i * size,
                                          static_cast<std::uint32_t>(size)) != 0;
            })) {
            // A failed block write returns at once, before any stamp.
            return kIdsErrorWritingBlock;
        }
        progress(static_cast<unsigned>(size));
    }
    std::uint32_t message = 0;
    std::array<ChannelRecord, kCoinChannels> scaled;
    const ScaleResult result =
        ScaleCloneChannels(image.channels, receiver.reference63, receiver.reference64, scaled);
    if (result == ScaleResult::DeviceReferencesMeaningless) {
        message = kIdsDeviceReferencesMeaningless;
    } else if (result == ScaleResult::FileReferencesMeaningless) {
        message = kIdsFileReferencesMeaningless;
    } else {
        bool allWritten = true;
        for (std::size_t c = 0; c < kCoinChannels; ++c) {
            // The upload payload is the channel number followed by the record, encoded big-endian.
            std::uint8_t data[1 + kChannelRecordSize];
            data[0] = static_cast<std::uint8_t>(c + 1);
            EncodeChannel(scaled[c], ByteOrder::Big, data + 1);
            if (!send([&] { return CCT_UploadWindowData(session, data, sizeof data) != 0; })) {
                message = kIdsErrorExecuting;
                allWritten = false;
                break;
            }
            progress(sizeof data);
        }
        send([&] { return StampDatabaseVersion(session, baseYear, Today()); });
        // The loop runs over kChannelCount, so identifiers go to every channel, not only the
        // rescaled coin channels.
        for (std::size_t c = 0; allWritten && c < kChannelCount; ++c) {
            if (!send([&] {
                    return CCT_ModifyCoinId(session, static_cast<std::uint8_t>(c + 1),
                                            image.coinIds[c].data(), kCloneCoinIdSize) != 0;
                })) {
                message = kIdsErrorExecuting;
                break;
            }
            progress(4);
        }
    }
    send([&] { return StampProgramDate(session, baseYear, Today()); });
    return message;
}

} // namespace qv4hd
