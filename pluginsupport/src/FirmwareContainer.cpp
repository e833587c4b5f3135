/*
 * Reads a firmware container file whole and decrypts it with triple-DES in CBC mode through
 * OpenSSL, using a 24-byte key derived from key material. The material comes from a registry value
 * when one is set, and from the built-in table otherwise. DecryptFirmwareFile derives the key
 * itself, so callers pass only the material. A failure comes back as a DecryptedFirmware with a
 * ContainerError, which MessageId maps to the caller's message ids; a crypto failure carries error
 * text instead.
 */
#include "pluginsupport/FirmwareContainer.h"

#include "platform/registry.h"
#include "platform/whole_file.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>

namespace pluginsupport {

const std::array<std::uint8_t, kFirmwareKeyMaterialLength> kDefaultFirmwareKeyMaterial = {
    0xCA, 0x71, 0x8F, 0x16, 0xBB, 0xBA, 0x52, 0xCB, 0x29, 0x41, 0x4F, 0xAD, 0x57, 0xA9,
    0x30, 0x06, 0x43, 0x5E, 0xFC, 0x2E, 0x73, 0xB2, 0xA5, 0x69, 0x05, 0x6B, 0xFA, 0xF1,
    0xFC, 0x92, 0x27, 0x35, 0x85, 0x8E, 0xF4, 0xE8, 0xFA, 0x21, 0xE0, 0x08};

namespace {

// The text CryptoAPI gives for data that does not decrypt under the key.
constexpr const char* kBadDataText = "Bad Data.";

// Takes the oldest queued OpenSSL error and empties the queue, so a later call never reports a
// stale error; an empty queue yields the bad-data text.
std::string OpenSslErrorText() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return kBadDataText;
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

DecryptedFirmware Failure(ContainerError error, std::string cryptoText = {}) {
    DecryptedFirmware result;
    result.error = error;
    result.cryptoText = std::move(cryptoText);
    return result;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

} // namespace

// A value that is missing or empty under the local-machine hive falls back to the built-in
// material, so a key can always be derived.
std::vector<std::uint8_t> FirmwareKeyMaterial(const std::string& registrationKey) {
    auto value = platform::Registry::QueryBinary(platform::Hive::LocalMachine, registrationKey,
                                                 kFirmwareKeyValueName);
    if (value && !value->empty()) {
        return *value;
    }
    return {kDefaultFirmwareKeyMaterial.begin(), kDefaultFirmwareKeyMaterial.end()};
}

// Hashes the material with SHA-1, pads the 20-byte digest with zeros to 64 bytes, XORs that once
// with 0x36 and once with 0x5C, hashes each block, and keeps the first 24 of the 40 joined digest
// bytes.
std::array<std::uint8_t, 24> DeriveFirmwareKey(const std::vector<std::uint8_t>& material) {
    std::uint8_t hash[SHA_DIGEST_LENGTH];
    SHA1(material.data(), material.size(), hash);

    std::uint8_t inner[64];
    std::uint8_t outer[64];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint8_t h = i < SHA_DIGEST_LENGTH ? hash[i] : 0;
        inner[i] = static_cast<std::uint8_t>(0x36 ^ h);
        outer[i] = static_cast<std::uint8_t>(0x5C ^ h);
    }
    std::uint8_t joined[2 * SHA_DIGEST_LENGTH];
    SHA1(inner, sizeof inner, joined);
    SHA1(outer, sizeof outer, joined + SHA_DIGEST_LENGTH);

    std::array<std::uint8_t, 24> key{};
    std::copy(joined, joined + key.size(), key.begin());
    return key;
}

// Only file-level errors have a message id; None and Crypto give 0.
std::uint32_t DecryptedFirmware::MessageId(const ContainerMessages& messages) const {
    switch (error) {
    case ContainerError::CannotOpen:
        return messages.cannotOpen;
    case ContainerError::WrongLength:
        return messages.wrongLength;
    case ContainerError::OutOfMemory:
        return messages.outOfMemory;
    case ContainerError::CannotRead:
        return messages.cannotRead;
    case ContainerError::None:
    case ContainerError::Crypto:
        break;
    }
    return 0;
}

DecryptedFirmware DecryptFirmwareFile(const std::string& path,
                                      const std::vector<std::uint8_t>& keyMaterial) {
    // Only a regular file: a folder or a pipe is no container (and a pipe would block).
    // The user chose the file: a link to it is followed.
    platform::WholeFileResult read =
        platform::ReadWholeFile(path, kMaxFirmwareFileBytes, platform::LinkRule::Follow);
    if (!read.bytes) {
        switch (read.error) {
        case platform::WholeFileError::CannotOpen:
            return Failure(ContainerError::CannotOpen);
        // A file over kMaxFirmwareFileBytes counts as out of memory.
        case platform::WholeFileError::TooLarge:
            return Failure(ContainerError::OutOfMemory);
        case platform::WholeFileError::ReadFailed:
            return Failure(ContainerError::CannotRead);
        }
    }
    if (read.bytes->empty()) {
        return Failure(ContainerError::WrongLength);
    }
    // The plaintext length travels as a 32-bit value, with one zero byte after it.
    const auto length = static_cast<std::uint32_t>(read.bytes->size());

    DecryptedFirmware result;
    try {
        // One byte more than the ciphertext keeps a zero byte after any plaintext; a failed
        // allocation is reported rather than thrown.
        result.buffer.assign(length + 1u, 0);
    } catch (const std::bad_alloc&) {
        return Failure(ContainerError::OutOfMemory);
    }
    std::copy(read.bytes->begin(), read.bytes->end(), result.buffer.begin());
    // Freeing the file copy now means only one image-sized buffer is held during decryption.
    read.bytes.reset();

    const auto key = DeriveFirmwareKey(keyMaterial);
    const std::uint8_t iv[8] = {};
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, key.data(), iv) != 1) {
        return Failure(ContainerError::Crypto, OpenSslErrorText());
    }
    // Block ciphers decrypt in place; the padding check happens in the final call.
    int out = 0;
    int last = 0;
    std::uint8_t* data = result.buffer.data();
    // A failure in either call, including a wrong key that shows up as bad padding, is reported as
    // the bad-data text.
    if (EVP_DecryptUpdate(ctx.get(), data, &out, data, static_cast<int>(length)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), data + out, &last) != 1) {
        ERR_clear_error();
        return Failure(ContainerError::Crypto, kBadDataText);
    }
    // The update call holds back the last block, and the final call strips the padding: 24
    // ciphertext bytes with 5 padding bytes give 16 plus 3, so 19.
    result.length = static_cast<std::uint32_t>(out + last);
    // Zeroes the stripped padding, so only zeros follow the plaintext.
    std::fill(result.buffer.begin() + result.length, result.buffer.end(), 0);
    return result;
}

} // namespace pluginsupport
