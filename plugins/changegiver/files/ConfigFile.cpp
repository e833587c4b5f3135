#include "files/ConfigFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "files/ExclusiveFile.h"
#include "model/KGTexts.h"

namespace cambiora {

namespace {

// An existing file is read this far on writing; what lies beyond the image is ignored.
constexpr std::size_t kExistingReadLimit = 6144;

struct DeviceField {
    std::size_t offset;
    std::size_t size;
};

// What the device owns and a write keeps from the existing file.
constexpr DeviceField kDeviceOwned[] = {
    {image::kSerialNumber, 4},           {image::kDescription, image::kTextFieldSize},
    {image::kFactoryValidatorSerial, 4}, {image::kActualValidatorSerial, 4},
    {image::kFirmwareVersion, 3},
};

FileOutcome Fail(std::uint32_t message) {
    return FileOutcome{false, message, std::nullopt};
}

// Reads exactly one image from an open file; false when fewer bytes arrive.
bool ReadImage(CExclusiveFile& file, CKGImage& image) {
    return file.ReadUpTo(image.Raw().data(), kImageSize) == static_cast<long>(kImageSize);
}

// The serial number in an existing file of which `length` bytes were read into `bytes`.
SerialInFile SerialOf(const std::array<std::uint8_t, kExistingReadLimit>& bytes, long length) {
    if (length < static_cast<long>(image::kSerialNumber + 4)) {
        return {};
    }
    CKGImage head;
    std::memcpy(head.Raw().data(), bytes.data(), kImageSize);
    return {head.SerialNumber()};
}

// The message of a write that did not put its bytes in the file: a full disk is said as such,
// and a file the write may have left half changed is not said to be as it was.
std::uint32_t NotWritten(const ExclusiveWrite& write) {
    if (write.lacksRoom) {
        return write.oldKept ? kIdsDiskFull : kIdsDiskFullFileDamaged;
    }
    return write.oldKept ? kIdsCannotAccessFile : kIdsErrorSavingConfiguration;
}

// A question nobody can answer is cancelled.
bool Asked(const AskFn& ask, std::uint32_t question) {
    return ask && ask(question);
}

} // namespace

FileOutcome CKGConfigFile::ReadConfiguration(const AskFn& ask) {
    if (path_.empty()) {
        return {};
    }
    CKGImage scratch;
    CExclusiveFile file;
    if (file.Open(path_, O_RDWR, links_)) {
        const bool whole = ReadImage(file, scratch);
        file.Close();
        if (!whole) {
            return Fail(kIdsFileLengthWrong);
        }
    } else if (file.Error() == ENOENT) {
        if (!Asked(ask, kIdsAskCreateFile)) {
            return {};
        }
        scratch.SetDefaults();
        const ExclusiveWrite write =
            WriteFileExclusive(path_, scratch.Raw().data(), kImageSize, links_);
        if (!write.written) {
            return Fail(NotWritten(write));
        }
    } else {
        // It exists but is not ours to use now (protected, or held by someone else): never
        // offer to replace it with a new image.
        return Fail(kIdsCannotAccessFile);
    }
    if (!scratch.ChecksumMatches() && !Asked(ask, kIdsAskFileCorrupted)) {
        return {};
    }
    image_ = scratch;
    rememberedSerial_ = image_.SerialNumber();
    return FileOutcome{true, std::nullopt, std::nullopt};
}

FileOutcome CKGConfigFile::WriteConfiguration(const std::optional<SerialInFile>& mayReplace) {
    std::array<std::uint8_t, kExistingReadLimit> existing{};
    long length = 0;
    {
        CExclusiveFile file;
        if (!file.Open(path_, O_RDONLY, links_)) {
            if (file.Error() == ENOENT) {
                return WriteNewConfiguration();
            }
            return Fail(kIdsCannotAccessFile);
        }
        length = file.ReadUpTo(existing.data(), existing.size());
        if (length < 0) {
            return Fail(kIdsCannotAccessFile);
        }
    }
    if (mayReplace) {
        const SerialInFile found = SerialOf(existing, length);
        if (found.serial != mayReplace->serial) {
            FileOutcome outcome;
            outcome.otherDevice = found;
            return outcome;
        }
    }
    CKGImage copy = image_;
    for (const DeviceField& f : kDeviceOwned) {
        std::memcpy(copy.Raw().data() + f.offset, existing.data() + f.offset, f.size);
    }
    copy.StoreChecksum();
    return Written(WriteAndVerify(copy), copy);
}

FileOutcome CKGConfigFile::WriteNewConfiguration() {
    image_.StoreChecksum();
    return Written(WriteAndVerify(image_), image_);
}

FileOutcome CKGConfigFile::Written(const FileOutcome& outcome, const CKGImage& image) {
    if (outcome.ok) {
        rememberedSerial_ = image.SerialNumber();
    }
    return outcome;
}

FileOutcome CKGConfigFile::LoadFromFile(const std::string& chosenPath, const AskFn& ask) {
    if (chosenPath.empty()) {
        return {};
    }
    CKGImage scratch;
    {
        CExclusiveFile file;
        if (!file.Open(chosenPath, O_RDONLY, platform::LinkRule::Follow)) {
            return Fail(kIdsErrorOpeningFile);
        }
        if (!ReadImage(file, scratch)) {
            return Fail(kIdsErrorReadingFile);
        }
    }
    if (!scratch.ChecksumMatches() && !Asked(ask, kIdsAskFileCorrupted)) {
        return {};
    }
    image_ = scratch;
    return FileOutcome{true, std::nullopt, std::nullopt};
}

FileOutcome CKGConfigFile::WriteAndVerify(const CKGImage& image) const {
    if (path_.empty()) {
        return Fail(kIdsCannotAccessFile);
    }
    const ExclusiveWrite write = WriteFileExclusive(path_, image.Raw().data(), kImageSize, links_);
    if (!write.written) {
        return Fail(NotWritten(write));
    }
    CKGImage readBack; // bytes the file lacks stay 0
    CExclusiveFile file;
    if (!file.Open(path_, O_RDONLY, links_)) {
        return Fail(kIdsCannotAccessFile);
    }
    file.DropCachedPages();
    if (file.ReadUpTo(readBack.Raw().data(), kImageSize) < 0) {
        return Fail(kIdsErrorSavingConfiguration);
    }
    const bool same = readBack == image;
    return FileOutcome{same, same ? kIdsSavedConfiguration : kIdsErrorSavingConfiguration,
                       std::nullopt};
}

} // namespace cambiora
