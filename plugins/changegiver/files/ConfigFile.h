// The change-giver window's image and its file: reading with verification, writing with a
// read-back check (keeping what the device owns in an existing file), and copying the image
// of another file. Each operation reports the message to show, and asks its questions through
// a callback; it shows nothing itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/ConfigImage.h"
#include "platform/regular_file.h"

namespace cambiora {

// Asks the question with this text id (OK and Cancel); true for OK.
using AskFn = std::function<bool(std::uint32_t questionId)>;

// The serial number an existing configuration file holds: nothing when it is too short to
// hold a whole one.
struct SerialInFile {
    std::optional<std::uint32_t> serial;
};

struct FileOutcome {
    bool ok = false;
    // The message to show afterwards (OK button), when there is one.
    std::optional<std::uint32_t> message;
    // A write that found another device's configuration in the file and wrote nothing: the
    // serial it found there.
    std::optional<SerialInFile> otherDevice;
};

class CKGConfigFile {
public:
    // A path the program found by itself (the device's file on its disk) refuses a link in its
    // place; a file the user chose (LinkRule::Follow) is read and written through a link to
    // it, which stays.
    explicit CKGConfigFile(std::string path = {},
                           platform::LinkRule links = platform::LinkRule::Refuse)
        : path_(std::move(path)), links_(links) {}

    const std::string& Path() const { return path_; }
    void SetPath(std::string path, platform::LinkRule links = platform::LinkRule::Refuse) {
        path_ = std::move(path);
        links_ = links;
    }
    CKGImage& Image() { return image_; }
    const CKGImage& Image() const { return image_; }
    // The serial number the file held at the last accepted read, or was written with.
    std::uint32_t RememberedSerial() const { return rememberedSerial_; }

    // Reads the file into the image. ok: the image was replaced by the file's and is usable.
    // A missing file is offered as a new one (kIdsAskCreateFile); a file that exists but
    // cannot be opened gives kIdsCannotAccessFile; a short one kIdsFileLengthWrong; a wrong
    // checksum asks kIdsAskFileCorrupted. The image changes only when the read is accepted.
    FileOutcome ReadConfiguration(const AskFn& ask);

    // Writes the image to the file, keeping the device-owned fields of an existing file; the
    // image itself is not changed. A missing file is written by WriteNewConfiguration.
    // Message: kIdsSavedConfiguration, kIdsErrorSavingConfiguration or kIdsCannotAccessFile;
    // kIdsDiskFull when the disk has no room for it (the file is as it was), or
    // kIdsDiskFullFileDamaged when, with no room, the file could not be put back as it was.
    // A file of the image's size is rewritten in place where its disk has no room for a copy.
    // With `mayReplace`, an existing file is written only when it holds that serial number;
    // else nothing is written and the outcome names the serial found (otherDevice), so that
    // the caller can ask before it writes over another device's configuration.
    FileOutcome WriteConfiguration(const std::optional<SerialInFile>& mayReplace = std::nullopt);

    // Stores a fresh checksum in the image and writes the image as it is.
    FileOutcome WriteNewConfiguration();

    // Copies the image of `chosenPath` (all of it) into the window's image; the window's path
    // stays; a link the user chose is followed. An empty path is a cancelled choice: false,
    // nothing shown. Messages:
    // kIdsErrorOpeningFile, kIdsErrorReadingFile; question kIdsAskFileCorrupted.
    FileOutcome LoadFromFile(const std::string& chosenPath, const AskFn& ask);

    void SetDefaults() { image_.SetDefaults(); }

private:
    // Writes `image` to the path, then reads the file back from the disk and compares.
    FileOutcome WriteAndVerify(const CKGImage& image) const;
    // `outcome` of writing `image`: the file now holds its serial number when it was written.
    FileOutcome Written(const FileOutcome& outcome, const CKGImage& image);

    std::string path_;
    platform::LinkRule links_ = platform::LinkRule::Refuse;
    CKGImage image_;
    std::uint32_t rememberedSerial_ = 0;
};

} // namespace cambiora
