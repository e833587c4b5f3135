/*
 * Asks a validator for its identity over ccTalk, one request after another, and decodes the
 * replies. Text replies come through RequestText. The product code decides the model class and T
 * variant, and these with the firmware revision decide the capabilities. A failed request leaves
 * only its own field empty, so Identify always returns a whole Identity.
 */
#include "model/Identification.h"

#include "model/DataUtils.h"
#include "serilon/Serilon.h"

namespace qv4hd {

namespace {
constexpr std::uint32_t kReplyBuffer = 255;
}

std::optional<std::string> RequestText(std::uint8_t session, TextRequest request) {
    std::uint32_t length = 0;
    // The first call, with no buffer, only checks that the request succeeds; the length it gives
    // is discarded.
    if (request(session, nullptr, &length) == 0) {
        return std::nullopt;
    }
    std::uint8_t reply[kReplyBuffer + 1] = {};
    length = 0;
    // A reply longer than 255 bytes is refused rather than cut.
    if (request(session, reply, &length) == 0 || length > kReplyBuffer) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(reply), length);
}

std::optional<AuxData> DecodeAuxData(const std::uint8_t* r, std::uint32_t length,
                                     std::uint16_t baseYear) {
    if (length != kAuxDataSize) {
        return std::nullopt;
    }
    AuxData a;
    a.programDay = r[0];
    a.programMonth = r[1];
    // Years are stored as one-byte offsets from baseYear, so a stored 7 adds 7 to the base year.
    a.programYear = baseYear + unsigned(r[2]);
    a.productionDay = r[3];
    a.productionMonth = r[4];
    a.productionYear = baseYear + unsigned(r[5]);
    // The serial is big-endian: bytes 00 01 02 03 give 0x00010203, which is 66051.
    a.serial = (std::uint32_t(r[6]) << 24) | (std::uint32_t(r[7]) << 16) |
               (std::uint32_t(r[8]) << 8) | std::uint32_t(r[9]);
    return a;
}

std::optional<std::uint16_t> RequestBaseYear(std::uint8_t session) {
    const std::optional<std::string> text = RequestText(session, &CCT_RequestBaseYear);
    return text ? ParseBaseYear(*text) : std::nullopt;
}

Identity Identify(std::uint8_t session, std::uint16_t baseYear) {
    Identity id;
    id.buildCode = RequestText(session, &CCT_RequestBuildCode);
    id.productCode = RequestText(session, &CCT_RequestProductCode);
    // Without a product code, the empty string gives the restricted class and no T variant.
    const std::string product = id.productCode.value_or(std::string());
    id.modelClass = GetModelClass(product);
    id.tVariant = IsTVariant(product);
    id.firmwareRevision = RequestText(session, &CCT_CustomRequestFirmwareRevision);
    if (id.firmwareRevision) {
        id.firmwareVersion = ParseFirmwareVersion(*id.firmwareRevision);
    }
    // An unread revision gives no capabilities, and firmwareVersion then stays 0.
    id.capabilities = CapabilitiesFor(id.modelClass, id.tVariant, id.firmwareRevision);
    id.softwareRevision = RequestText(session, &CCT_RequestSoftwareRevision);
    id.aux = ReadAuxData(session, baseYear);
    return id;
}

std::optional<AuxData> ReadAuxData(std::uint8_t session, std::uint16_t baseYear) {
    std::uint8_t reply[kReplyBuffer] = {};
    std::uint32_t length = 0;
    if (CCT_CustomReadAuxiliaryData(session, reply, &length) == 0) {
        return std::nullopt;
    }
    return DecodeAuxData(reply, length, baseYear);
}

} // namespace qv4hd
