// Encrypted firmware containers (.vms files): the whole file is one Triple-DES CBC ciphertext
// (zero IV, PKCS#5 padding) under the key that CryptoAPI's CryptDeriveKey(CALG_3DES) makes
// from the SHA-1 hash of the firmware key material. The plaintext is S-record text.
//
// No message is shown here: a failure says which message the caller shows (a string-table
// id of the calling plug-in, or the crypto layer's own text), followed by the caller's
// "cannot decrypt" message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pluginsupport {

inline constexpr std::size_t kFirmwareKeyMaterialLength = 40;

// The key material the firmware files are encrypted with, unless the plug-in's registration
// key in HKLM holds a REG_BINARY value "FirmwareKey" (see FirmwareKeyMaterial).
extern const std::array<std::uint8_t, kFirmwareKeyMaterialLength> kDefaultFirmwareKeyMaterial;

inline constexpr const char* kFirmwareKeyValueName = "FirmwareKey";

// The key material for a plug-in: the HKLM REG_BINARY value "FirmwareKey" under its
// registration key ("SOFTWARE\\Velmora Group\\PanTegra\\Registered\\<subkey>") when it is
// present and not empty, else the built-in default.
std::vector<std::uint8_t> FirmwareKeyMaterial(const std::string& registrationKey);

// The 24-byte Triple-DES key CryptoAPI derives from a SHA-1 hash of `material`: the hash is
// XORed into 64 bytes of 0x36 and into 64 bytes of 0x5C, both are hashed, and the key is
// the first 24 bytes of the two results joined.
std::array<std::uint8_t, 24> DeriveFirmwareKey(const std::vector<std::uint8_t>& material);

enum class ContainerError {
    None,
    CannotOpen,  // the file cannot be opened
    WrongLength, // the file is empty
    OutOfMemory, // the buffer cannot be allocated
    CannotRead,  // fewer bytes read than the file holds
    Crypto,      // decryption failed (wrong key, damaged or truncated file): see cryptoText
};

// String-table ids of one plug-in's container messages.
struct ContainerMessages {
    std::uint32_t cannotOpen;
    std::uint32_t wrongLength;
    std::uint32_t outOfMemory;
    std::uint32_t cannotRead;
    std::uint32_t decryptFailed; // shown by the caller after every failure
};

struct DecryptedFirmware {
    // On success the plaintext followed by at least one zero byte, so it can also be read as
    // a zero-terminated string; empty after a failure.
    std::vector<std::uint8_t> buffer;
    std::uint32_t length = 0; // plaintext bytes (padding removed)
    ContainerError error = ContainerError::None;
    std::string cryptoText; // for ContainerError::Crypto: the text to show

    bool Ok() const { return error == ContainerError::None; }
    // The id of the message for this failure; 0 for success and for Crypto (show cryptoText).
    std::uint32_t MessageId(const ContainerMessages& messages) const;
};

// A firmware container holds at most some hundred kilobytes of program; a larger file is
// refused as too large (OutOfMemory) before it is read.
inline constexpr std::uint64_t kMaxFirmwareFileBytes = 64u * 1024u * 1024u;

DecryptedFirmware DecryptFirmwareFile(const std::string& path,
                                      const std::vector<std::uint8_t>& keyMaterial);

} // namespace pluginsupport
