// The encrypted firmware container, checked against files that our code did not make: the
// key comes from a few lines of Python following CryptoAPI's derivation rule, the ciphertext
// from the openssl command line.
#include "fw_test_profiles.h"
#include "firmware_test_util.h"

#include "platform/registry.h"
#include "pluginsupport/FirmwareContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace pluginsupport;
using fwtest::kKeySystemContainerMessages;
using fwtest::kValidatorContainerMessages;

namespace {

// CryptDeriveKey(CALG_3DES) from a SHA-1 hash, as documented for keys longer than the hash.
const char* kPythonDerive = R"(import hashlib, sys
h = hashlib.sha1(bytes.fromhex(sys.argv[1])).digest().ljust(64, b'\0')
k1 = hashlib.sha1(bytes(b ^ 0x36 for b in h)).digest()
k2 = hashlib.sha1(bytes(b ^ 0x5C for b in h)).digest()
print((k1 + k2)[:24].hex()))";

std::string PythonKey(const std::vector<std::uint8_t>& material) {
    auto out = devsim::RunProgram({"python3", "-c", kPythonDerive, fwtest::Hex(material)});
    EXPECT_TRUE(out.has_value());
    std::string key = out.value_or("");
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) {
        key.pop_back();
    }
    return key;
}

// Encrypts `plain` into `out` with the openssl tool: three-key Triple-DES CBC, zero IV,
// PKCS#5 padding.
void OpensslEncrypt(const std::string& keyHex, const std::string& in, const std::string& out) {
    const auto r = devsim::RunProgram({"openssl", "enc", "-des-ede3-cbc", "-K", keyHex, "-iv",
                                       "0000000000000000", "-in", in, "-out", out});
    ASSERT_TRUE(r.has_value());
}

std::vector<std::uint8_t> DefaultMaterial() {
    return {kDefaultFirmwareKeyMaterial.begin(), kDefaultFirmwareKeyMaterial.end()};
}

class ContainerTest : public ::testing::Test {
protected:
    TempDir dir;
};

} // namespace

TEST_F(ContainerTest, DerivedKeyMatchesIndependentDerivation) {
    const std::vector<std::vector<std::uint8_t>> materials = {
        DefaultMaterial(), {0x00}, std::vector<std::uint8_t>(64, 0xA5), {'k', 'e', 'y'}};
    for (const auto& m : materials) {
        EXPECT_EQ(fwtest::Hex(DeriveFirmwareKey(m)), PythonKey(m));
    }
}

TEST_F(ContainerTest, DecryptsFileMadeByOpenssl) {
    // Plaintext lengths around the block size, including an exact multiple of 8 (which
    // carries a whole padding block).
    for (std::size_t size : {1u, 7u, 8u, 9u, 100u, 4096u}) {
        std::string plain;
        for (std::size_t i = 0; i < size; ++i) {
            plain += static_cast<char>("S1130000"[i % 8]);
        }
        WriteWholeFile(dir.File("plain"), plain);
        OpensslEncrypt(PythonKey(DefaultMaterial()), dir.File("plain"), dir.File("fw.vms"));
        const auto fileSize = fwtest::ReadFile(dir.File("fw.vms")).size();

        const auto result = DecryptFirmwareFile(dir.File("fw.vms"), DefaultMaterial());
        ASSERT_TRUE(result.Ok()) << size;
        EXPECT_EQ(result.length, size);
        EXPECT_LE(result.length, fileSize);
        ASSERT_GT(result.buffer.size(), result.length);
        EXPECT_EQ(result.buffer[result.length], 0); // readable as a zero-terminated string
        EXPECT_EQ(std::string(result.buffer.begin(), result.buffer.begin() + result.length), plain);
    }
    // A firmware the user chose through a link to it loads as the file itself.
    std::filesystem::create_symlink(dir.File("fw.vms"), dir.File("latest.vms"));
    const auto linked = DecryptFirmwareFile(dir.File("latest.vms"), DefaultMaterial());
    EXPECT_TRUE(linked.Ok());
    EXPECT_EQ(linked.length, 4096u);
}

TEST_F(ContainerTest, FailuresGiveTheirMessages) {
    WriteWholeFile(dir.File("empty.vms"), std::string());
    auto r = DecryptFirmwareFile(dir.File("empty.vms"), DefaultMaterial());
    EXPECT_EQ(r.error, ContainerError::WrongLength);
    EXPECT_EQ(r.MessageId(kKeySystemContainerMessages), 61261u);
    EXPECT_EQ(r.MessageId(kValidatorContainerMessages), 271u);
    EXPECT_TRUE(r.buffer.empty());

    r = DecryptFirmwareFile(dir.File("missing.vms"), DefaultMaterial());
    EXPECT_EQ(r.error, ContainerError::CannotOpen);
    EXPECT_EQ(DecryptFirmwareFile(dir.Path(), DefaultMaterial()).error,
              ContainerError::CannotOpen); // a folder
    ASSERT_EQ(mkfifo(dir.File("pipe.vms").c_str(), 0600), 0);
    EXPECT_EQ(DecryptFirmwareFile(dir.File("pipe.vms"), DefaultMaterial()).error,
              ContainerError::CannotOpen); // and no wait for a writer
    std::filesystem::create_symlink(dir.File("pipe.vms"), dir.File("link to pipe.vms"));
    EXPECT_EQ(DecryptFirmwareFile(dir.File("link to pipe.vms"), DefaultMaterial()).error,
              ContainerError::CannotOpen);
    EXPECT_EQ(r.MessageId(kKeySystemContainerMessages), 61260u);
    EXPECT_EQ(r.MessageId(kValidatorContainerMessages), 270u);
}

TEST_F(ContainerTest, DataThatIsNotACiphertextOfTheKeyFails) {
    const std::string plain = "S1130000000102030405060708090A0B0C0D0E0F64\r\n";
    WriteWholeFile(dir.File("plain"), plain);
    OpensslEncrypt(PythonKey({1, 2, 3}), dir.File("plain"), dir.File("other-key.vms"));

    std::vector<std::uint8_t> cipher = fwtest::ReadFile(dir.File("other-key.vms"));
    const std::vector<std::uint8_t> goodCipher = [&] {
        OpensslEncrypt(PythonKey(DefaultMaterial()), dir.File("plain"), dir.File("good.vms"));
        return fwtest::ReadFile(dir.File("good.vms"));
    }();
    auto truncated = goodCipher;
    truncated.pop_back(); // length no longer a multiple of 8
    fwtest::WriteFile(dir.File("short.vms"), truncated);
    // 48 bytes of S-record text: a multiple of the block size, but plain text.
    WriteWholeFile(dir.File("plain48.vms"), plain.substr(0, 48));

    for (const char* name : {"other-key.vms", "short.vms", "plain48.vms"}) {
        const auto r = DecryptFirmwareFile(dir.File(name), DefaultMaterial());
        EXPECT_EQ(r.error, ContainerError::Crypto) << name;
        EXPECT_EQ(r.cryptoText, "Bad Data.") << name;
        EXPECT_EQ(r.MessageId(kKeySystemContainerMessages), 0u);
        EXPECT_TRUE(r.buffer.empty());
    }
    // The right key opens the same text.
    EXPECT_TRUE(DecryptFirmwareFile(dir.File("other-key.vms"), {1, 2, 3}).Ok());
}

TEST_F(ContainerTest, KeyMaterialIsASettingWithTheBuiltInDefault) {
    const std::string hive = dir.File("HKLM.reg");
    setenv("PANTEGRA_HKLM", hive.c_str(), 1);
    const std::string key = "SOFTWARE\\Velmora Group\\PanTegra\\Registered\\Test-Release";

    EXPECT_EQ(FirmwareKeyMaterial(key), DefaultMaterial());
    ASSERT_TRUE(platform::Registry::SetBinary(platform::Hive::LocalMachine, key,
                                              kFirmwareKeyValueName, {9, 8, 7}));
    EXPECT_EQ(FirmwareKeyMaterial(key), (std::vector<std::uint8_t>{9, 8, 7}));
    // An empty value does not leave the containers without a key.
    ASSERT_TRUE(platform::Registry::SetBinary(platform::Hive::LocalMachine, key,
                                              kFirmwareKeyValueName, {}));
    EXPECT_EQ(FirmwareKeyMaterial(key), DefaultMaterial());
    unsetenv("PANTEGRA_HKLM");
}
