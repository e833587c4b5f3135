// Reading, writing and loading the configuration image with small files: what reaches the
// file and the window's image, and which message or question each case gives.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "files/ConfigFile.h"
#include "model/KGTexts.h"
#include "testsupport/Fifo.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unprivileged.h"

namespace {

using namespace cambiora;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

std::string Bytes(const CKGImage& img) {
    return std::string(img.Raw().begin(), img.Raw().end());
}

CKGImage ValidImage(std::uint32_t serial) {
    CKGImage img;
    img.SetDefaults();
    img.SetU32(image::kSerialNumber, serial);
    img.SetU8(image::kLocation, 'L');
    img.StoreChecksum();
    return img;
}

// Records the questions asked and answers each with `answer`.
struct Asker {
    bool answer = true;
    std::vector<std::uint32_t> asked;
    AskFn Fn() {
        return [this](std::uint32_t id) {
            asked.push_back(id);
            return answer;
        };
    }
};

// Holds an exclusive lock on a file, as another program would.
class HeldFile {
public:
    explicit HeldFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldFile() { ::close(fd_); }

private:
    int fd_;
};

class ConfigFileTest : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
    std::string path_ = dir_.File("Config.KG6");
    Asker ask_;
};

TEST_F(ConfigFileTest, ReadTakesAWholeImageAndItsSerial) {
    const CKGImage img = ValidImage(777);
    for (const std::size_t extra : {0, 880}) { // 5120 and 6000 bytes
        WriteWholeFile(path_, Bytes(img) + std::string(extra, '\x5A'));
        CKGConfigFile file(path_);
        const FileOutcome r = file.ReadConfiguration(ask_.Fn());
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.message);
        EXPECT_TRUE(ask_.asked.empty());
        EXPECT_EQ(file.Image(), img);
        EXPECT_EQ(file.RememberedSerial(), 777U);
    }
}

TEST_F(ConfigFileTest, ReadRefusesAShortFileAndKeepsTheImage) {
    WriteWholeFile(path_, Bytes(ValidImage(5)).substr(0, 5119));
    CKGConfigFile file(path_);
    file.SetDefaults();
    const CKGImage before = file.Image();
    const FileOutcome r = file.ReadConfiguration(ask_.Fn());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kIdsFileLengthWrong);
    EXPECT_EQ(file.Image(), before);
}

TEST_F(ConfigFileTest, ABadChecksumIsAskedAboutAndCancelLeavesTheImage) {
    CKGImage bad = ValidImage(9);
    bad.SetU8(100, bad.U8(100) ^ 1);
    WriteWholeFile(path_, Bytes(bad));
    CKGConfigFile file(path_);
    ask_.answer = false;
    FileOutcome r = file.ReadConfiguration(ask_.Fn());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message);
    EXPECT_EQ(ask_.asked, std::vector<std::uint32_t>{kIdsAskFileCorrupted});
    EXPECT_EQ(file.Image(), CKGImage{});
    EXPECT_EQ(file.RememberedSerial(), 0U);

    ask_.answer = true;
    r = file.ReadConfiguration(ask_.Fn());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(file.Image(), bad);
    EXPECT_EQ(file.RememberedSerial(), 9U);
}

TEST_F(ConfigFileTest, AMissingFileIsOfferedAsANewOne) {
    CKGConfigFile file(path_);
    ask_.answer = false;
    EXPECT_FALSE(file.ReadConfiguration(ask_.Fn()).ok);
    EXPECT_EQ(ask_.asked, std::vector<std::uint32_t>{kIdsAskCreateFile});
    EXPECT_TRUE(ReadWholeFile(path_).empty());

    ask_.answer = true;
    const FileOutcome r = file.ReadConfiguration(ask_.Fn());
    EXPECT_TRUE(r.ok);
    CKGImage fresh;
    fresh.SetDefaults();
    EXPECT_EQ(file.Image(), fresh);
    EXPECT_EQ(ReadWholeFile(path_), Bytes(fresh));
}

TEST_F(ConfigFileTest, ANewFileThatCannotBeCreatedSaysSo) {
    CKGConfigFile file(dir_.File("no/such/folder/Config.KG6"));
    const FileOutcome r = file.ReadConfiguration(ask_.Fn());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kIdsCannotAccessFile);
    EXPECT_EQ(file.Image(), CKGImage{});
}

TEST_F(ConfigFileTest, AnExistingFileThatCannotBeOpenedIsNeverReplaced) {
    const std::string original = Bytes(ValidImage(1));
    WriteWholeFile(path_, original);
    {
        HeldFile other(path_);
        CKGConfigFile file(path_);
        const FileOutcome r = file.ReadConfiguration(ask_.Fn());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, kIdsCannotAccessFile);
        EXPECT_TRUE(ask_.asked.empty());
        file.SetDefaults();
        EXPECT_EQ(file.WriteConfiguration().message, kIdsCannotAccessFile);
    }
    EXPECT_EQ(ReadWholeFile(path_), original);

    // A folder where the file should be: it exists, but is no file to open.
    const std::string folder = dir_.File("folder.kg6");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    CKGConfigFile file(folder);
    EXPECT_EQ(file.ReadConfiguration(ask_.Fn()).message, kIdsCannotAccessFile);
    EXPECT_TRUE(ask_.asked.empty());
    EXPECT_EQ(file.WriteConfiguration().message, kIdsCannotAccessFile);
}

TEST_F(ConfigFileTest, WriteKeepsTheDeviceFieldsOfTheFileAndLeavesTheImage) {
    CKGImage onDisk = ValidImage(12345);
    std::memcpy(onDisk.Raw().data() + image::kDescription, "KG6HD", 5);
    onDisk.SetU32(image::kFactoryValidatorSerial, 0xA1A2A3A4);
    onDisk.SetU32(image::kActualValidatorSerial, 0xB1B2B3B4);
    onDisk.SetU8(image::kFirmwareVersion + 2, 7);
    WriteWholeFile(path_, Bytes(onDisk));

    CKGConfigFile file(path_);
    CKGImage& img = file.Image();
    img = ValidImage(999);
    img.SetU32(image::kAssetNumber, 4711);
    img.SetU8(image::kDantrixOption, 0);
    img.SetU32(image::kChecksum, 0xDEADBEEF); // a stale word the window keeps
    const CKGImage before = img;

    const FileOutcome r = file.WriteConfiguration();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, kIdsSavedConfiguration);
    EXPECT_EQ(file.Image(), before);

    CKGImage written;
    const std::string bytes = ReadWholeFile(path_);
    ASSERT_EQ(bytes.size(), kImageSize);
    std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
    EXPECT_EQ(written.SerialNumber(), 12345U);
    EXPECT_EQ(std::memcmp(written.Raw().data() + image::kDescription, "KG6HD", 6), 0);
    EXPECT_EQ(written.U32(image::kFactoryValidatorSerial), 0xA1A2A3A4U);
    EXPECT_EQ(written.U32(image::kActualValidatorSerial), 0xB1B2B3B4U);
    EXPECT_EQ(written.U8(image::kFirmwareVersion + 2), 7);
    EXPECT_EQ(written.U32(image::kAssetNumber), 4711U);
    EXPECT_EQ(written.U8(image::kDantrixOption), 0);
    EXPECT_TRUE(written.ChecksumMatches());
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Config.KG6"}); // no temporary file left
}

// A write killed half-way (the program killed, the machine's power gone) leaves the device's
// file whole and a temporary file beside it on the disk; the next write removes that.
TEST_F(ConfigFileTest, NextWriteRemovesWhatAKilledWriteLeft) {
    const std::string original = Bytes(ValidImage(7));
    WriteWholeFile(path_, original);
    CKGConfigFile file(path_);
    file.Image() = ValidImage(8);
    ASSERT_TRUE(testsupport::KilledWhileWriting([&] { file.WriteConfiguration(); }));
    EXPECT_EQ(ReadWholeFile(path_), original);
    ASSERT_EQ(testsupport::TemporariesBeside(path_).size(), 1u);

    EXPECT_EQ(file.WriteConfiguration().message, kIdsSavedConfiguration);
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"Config.KG6"});
}

TEST_F(ConfigFileTest, WriteOverAShortFileTakesZeroForWhatItLacks) {
    WriteWholeFile(path_, std::string(3098, '\x01')); // serial cut after two bytes
    CKGConfigFile file(path_);
    file.Image() = ValidImage(5);
    EXPECT_EQ(file.WriteConfiguration().message, kIdsSavedConfiguration);
    CKGImage written;
    const std::string bytes = ReadWholeFile(path_);
    std::copy(bytes.begin(), bytes.end(), written.Raw().begin());
    EXPECT_EQ(written.SerialNumber(), 0x0101U);
    EXPECT_EQ(written.U8(image::kDescription), 0);
}

// A write that names whose configuration it may replace writes only over that one: a file
// holding another serial number, or too short to hold one, is left as it is and the outcome
// names what it holds; a missing file is a new one. What was written is the file's serial from
// then on.
TEST_F(ConfigFileTest, AGuardedWriteLeavesAnotherDevicesFile) {
    const struct {
        const char* name;
        std::string inFile; // empty: no file
        std::optional<std::uint32_t> mayReplace;
        bool written;
        std::optional<std::uint32_t> found; // the serial named when nothing was written
        std::uint32_t serialAfter;
    } cases[] = {
        {"its own device's", Bytes(ValidImage(7)), 7, true, std::nullopt, 7},
        {"another device's", Bytes(ValidImage(8)), 7, false, 8, 0},
        {"another device's, agreed to", Bytes(ValidImage(8)), 8, true, std::nullopt, 8},
        {"too short for a serial", std::string(3099, '\x01'), 7, false, std::nullopt, 0},
        // The three serial bytes it holds stay; the fourth it lacks is 0.
        {"too short, agreed to", std::string(3099, '\x01'), std::nullopt, true, std::nullopt,
         0x010101},
        {"missing", "", 7, true, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path_);
        if (!c.inFile.empty()) {
            WriteWholeFile(path_, c.inFile);
        }
        CKGConfigFile file(path_);
        file.Image() = ValidImage(5);
        file.Image().SetU32(image::kAssetNumber, 4242);
        const FileOutcome r = file.WriteConfiguration(SerialInFile{c.mayReplace});
        EXPECT_EQ(r.ok, c.written);
        if (c.written) {
            EXPECT_EQ(r.message, kIdsSavedConfiguration);
            EXPECT_FALSE(r.otherDevice);
            CKGImage now;
            const std::string bytes = ReadWholeFile(path_);
            std::copy(bytes.begin(), bytes.end(), now.Raw().begin());
            EXPECT_EQ(now.U32(image::kAssetNumber), 4242u);
            EXPECT_EQ(file.RememberedSerial(), now.SerialNumber());
            EXPECT_EQ(file.RememberedSerial(), c.serialAfter);
        } else {
            EXPECT_EQ(r.message, std::nullopt) << "nothing to say: the caller asks";
            ASSERT_TRUE(r.otherDevice);
            EXPECT_EQ(r.otherDevice->serial, c.found);
            EXPECT_EQ(ReadWholeFile(path_), c.inFile) << "written over";
            EXPECT_EQ(file.RememberedSerial(), 0u);
        }
    }
}

TEST_F(ConfigFileTest, WriteToAMissingFileWritesTheImageWithAFreshChecksum) {
    CKGConfigFile file(path_);
    file.Image() = ValidImage(31);
    file.Image().SetU32(image::kChecksum, 0);
    const FileOutcome r = file.WriteConfiguration();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, kIdsSavedConfiguration);
    EXPECT_TRUE(file.Image().ChecksumMatches());
    EXPECT_EQ(ReadWholeFile(path_), Bytes(file.Image()));
}

TEST_F(ConfigFileTest, LoadCopiesAnotherFileButKeepsPathAndSerial) {
    WriteWholeFile(path_, Bytes(ValidImage(100)));
    CKGConfigFile file(path_);
    ASSERT_TRUE(file.ReadConfiguration(ask_.Fn()).ok);

    const std::string other = dir_.File("copy.kg6");
    const CKGImage theirs = ValidImage(200);
    WriteWholeFile(other, Bytes(theirs));
    EXPECT_TRUE(file.LoadFromFile(other, ask_.Fn()).ok);
    EXPECT_EQ(file.Image(), theirs);
    EXPECT_EQ(file.Path(), path_);
    EXPECT_EQ(file.RememberedSerial(), 100U);
}

TEST_F(ConfigFileTest, LoadFailuresLeaveTheImage) {
    CKGConfigFile file(path_);
    file.Image() = ValidImage(1);
    const CKGImage before = file.Image();
    const std::string other = dir_.File("other.kg6");

    EXPECT_EQ(file.LoadFromFile("", ask_.Fn()).message, std::nullopt); // choice cancelled
    EXPECT_EQ(file.LoadFromFile(other, ask_.Fn()).message, kIdsErrorOpeningFile);
    WriteWholeFile(other, Bytes(ValidImage(2)).substr(0, 5119));
    EXPECT_EQ(file.LoadFromFile(other, ask_.Fn()).message, kIdsErrorReadingFile);
    CKGImage bad = ValidImage(3);
    bad.SetU8(4000, 1);
    WriteWholeFile(other, Bytes(bad));
    ask_.answer = false;
    const FileOutcome r = file.LoadFromFile(other, ask_.Fn());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ask_.asked, std::vector<std::uint32_t>{kIdsAskFileCorrupted});
    {
        HeldFile held(other);
        EXPECT_EQ(file.LoadFromFile(other, ask_.Fn()).message, kIdsErrorOpeningFile);
    }
    EXPECT_EQ(file.Image(), before);
}

// A FIFO typed into the file dialog, or found on the disk as "Config.KG6", is refused at once
// (a blocking open waits for a writer for ever), and the image stays as it was.
TEST_F(ConfigFileTest, AFifoIsRefusedAtOnce) {
    ASSERT_TRUE(testsupport::MakeFifo(dir_.File("typed.kg6")));
    CKGConfigFile file(path_);
    file.Image() = ValidImage(1);
    const CKGImage before = file.Image();
    FileOutcome loaded;
    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(dir_.File("typed.kg6"), [&] {
        loaded = file.LoadFromFile(dir_.File("typed.kg6"), ask_.Fn());
    }));
    EXPECT_EQ(loaded.message, kIdsErrorOpeningFile);

    ASSERT_TRUE(testsupport::MakeFifo(path_));
    FileOutcome read;
    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(
        path_, [&] { read = file.ReadConfiguration(ask_.Fn()); }));
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, kIdsCannotAccessFile);
    EXPECT_EQ(file.Image(), before);
    EXPECT_TRUE(ask_.asked.empty());
}

// A link named "Config.KG6" on the disk (made by anyone who had the stick) must not bring the
// bytes of the file it points at into the window, nor have Write send them back onto the
// stick: it is refused, and the file it points at stays as it was. Only when the user chooses
// that link by hand (Load From) is it followed.
TEST_F(ConfigFileTest, ALinkNamedConfigKg6IsRefusedNotFollowed) {
    const std::string users = dir_.File("users-file");
    WriteWholeFile(users, Bytes(ValidImage(7)));
    std::filesystem::create_symlink(users, path_);
    CKGConfigFile file(path_);
    file.Image() = ValidImage(1);
    const CKGImage before = file.Image();

    const FileOutcome read = file.ReadConfiguration(ask_.Fn());
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.message, kIdsCannotAccessFile);
    EXPECT_EQ(file.Image(), before);
    EXPECT_TRUE(ask_.asked.empty()); // never offered a new file in its place
    EXPECT_FALSE(file.WriteConfiguration().ok);
    EXPECT_FALSE(file.WriteNewConfiguration().ok);
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(ReadWholeFile(users), Bytes(ValidImage(7)));
    EXPECT_TRUE(file.LoadFromFile(path_, ask_.Fn()).ok);
    EXPECT_EQ(file.Image(), ValidImage(7));
}

// A file the user chose that is a link to an image (a file window, not the device's disk):
// read through the link, and written back to the file it points at, the link kept.
TEST_F(ConfigFileTest, AUsersLinkToAnImageIsReadAndWrittenThrough) {
    std::filesystem::create_directory(dir_.File("images"));
    const std::string image = dir_.File("images/shop 12.kg6");
    WriteWholeFile(image, Bytes(ValidImage(7)));
    const std::string link = dir_.File("current.kg6");
    std::filesystem::create_symlink(image, link);
    CKGConfigFile file(link, platform::LinkRule::Follow);
    ASSERT_TRUE(file.ReadConfiguration(ask_.Fn()).ok);
    EXPECT_EQ(file.RememberedSerial(), 7u);
    file.Image() = ValidImage(9);
    file.Image().SetU8(image::kLocation, 'M');
    const FileOutcome written = file.WriteConfiguration();
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.message, kIdsSavedConfiguration);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    CKGConfigFile again(image);
    ASSERT_TRUE(again.ReadConfiguration(ask_.Fn()).ok);
    EXPECT_EQ(again.RememberedSerial(), 7u); // the device's own fields are kept
    EXPECT_EQ(again.Image().Raw()[image::kLocation], 'M');
    EXPECT_EQ(testsupport::TemporariesIn(dir_.Path()), std::vector<std::string>{});
    EXPECT_EQ(testsupport::TemporariesIn(dir_.File("images")), std::vector<std::string>{});
}

// A write keeps the file it writes where a copy renamed over it would not: the file's other
// names (hard links) show the new image too; another user's file stays that user's; a file
// the user may write in a folder the user may not is written all the same.
TEST_F(ConfigFileTest, AWriteKeepsTheFileItselfWhereACopyWouldNot) {
    const std::string old = Bytes(ValidImage(7));
    WriteWholeFile(path_, old);
    const std::string other = dir_.File("Backup.kg6");
    ASSERT_EQ(::link(path_.c_str(), other.c_str()), 0);
    CKGImage next = ValidImage(7);
    next.SetU8(image::kLocation, 'M');
    next.StoreChecksum();
    CKGConfigFile file(path_);
    file.Image() = next;
    EXPECT_EQ(file.WriteConfiguration().message, kIdsSavedConfiguration);
    EXPECT_TRUE(ReadWholeFile(path_) == Bytes(next));
    EXPECT_TRUE(ReadWholeFile(other) == Bytes(next)) << "the other name keeps the old image";
    EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"Backup.kg6", "Config.KG6"}));

    // As a user whom permissions bind.
    namespace fs = std::filesystem;
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::others_exec);
    const struct {
        const char* what;
        fs::perms folder;
        uid_t owner;
        fs::perms mode;
    } cases[] = {
        {"another user's file", fs::perms::all, 0, fs::perms::all},
        {"a folder the user cannot write",
         fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
         testsupport::kUnprivilegedId, fs::perms::owner_read | fs::perms::owner_write},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir_.File(std::string("f") + std::to_string(&c - cases));
        fs::create_directory(folder);
        const std::string target = folder + "/Config.KG6";
        WriteWholeFile(target, old);
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.owner), 0);
        fs::permissions(target, c.mode);
        fs::permissions(folder, c.folder);
        const auto said = testsupport::AsUnprivileged([&] {
            CKGConfigFile written(target);
            written.Image() = next;
            return std::to_string(written.WriteConfiguration().message.value_or(0));
        });
        fs::permissions(folder, fs::perms::owner_all);
        if (!said) {
            GTEST_SKIP() << "runs as root and cannot become another user here";
        }
        EXPECT_EQ(*said, std::to_string(kIdsSavedConfiguration));
        EXPECT_TRUE(ReadWholeFile(target) == Bytes(next));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(testsupport::TemporariesIn(folder), std::vector<std::string>{});
    }
}

TEST(KGTexts, MessagesHaveTheirTexts) {
    EXPECT_EQ(BuiltInText(kIdsFileLengthWrong), "Error: file lenght different from expected");
    EXPECT_EQ(BuiltInText(kIdsAskCreateFile),
              "The file does not exist, do you want to create a new one ?");
    EXPECT_EQ(BuiltInText(kIdsCannotExtractIds), "Cannot ectract IDs from file");
    EXPECT_EQ(BuiltInText(221), "");
}

} // namespace
