// Who the validator on a session is: its codes, revisions and auxiliary data, read over ccTalk
// with every reply in a 255-byte buffer whose length is checked before use. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/ModelClass.h"

namespace qv4hd {

// The auxiliary data record, decoded.
struct AuxData {
    unsigned programDay = 0, programMonth = 0, programYear = 0; // year: base year + stored byte
    unsigned productionDay = 0, productionMonth = 0, productionYear = 0;
    std::uint32_t serial = 0;
};

struct Identity {
    std::optional<std::string> buildCode;
    std::optional<std::string> productCode;
    std::optional<std::string> firmwareRevision; // not needed for a good identification
    std::optional<std::string> softwareRevision;
    std::optional<AuxData> aux;

    std::uint8_t modelClass = kClassRestricted;
    bool tVariant = false;
    Capabilities capabilities;
    std::uint32_t firmwareVersion = 0; // V of the revision, 0 when unread or not NN.NN.NN

    // Build code, product code, software revision and auxiliary data all read.
    bool Ok() const { return buildCode && productCode && softwareRevision && aux; }
};

// A text reply (its length asked first, then the text itself); nullopt when either failed.
using TextRequest = int (*)(std::uint8_t, std::uint8_t*, std::uint32_t*);
std::optional<std::string> RequestText(std::uint8_t session, TextRequest request);

// The auxiliary data record of a 10-byte reply; nullopt for any other length.
std::optional<AuxData> DecodeAuxData(const std::uint8_t* reply, std::uint32_t length,
                                     std::uint16_t baseYear);

// The base year the device reports; nullopt when it cannot be read or is not 1-4 digits.
std::optional<std::uint16_t> RequestBaseYear(std::uint8_t session);

// The auxiliary data the device holds now; nullopt when it cannot be read.
std::optional<AuxData> ReadAuxData(std::uint8_t session, std::uint16_t baseYear);

Identity Identify(std::uint8_t session, std::uint16_t baseYear);

} // namespace qv4hd
