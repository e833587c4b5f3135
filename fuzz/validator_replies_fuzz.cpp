// Fuzzes the validator's reply decoders: the first byte picks the reply (base year, firmware
// revision, auxiliary data, product code), the rest is the reply as the device sent it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/Identification.h"
#include "model/ModelClass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t* reply = data + 1;
    const std::size_t length = size - 1;
    const std::string_view text(reinterpret_cast<const char*>(reply), length);
    switch (data[0] % 4) {
    case 0:
        (void)qv4hd::ParseBaseYear(text);
        break;
    case 1: {
        const std::uint32_t v = qv4hd::ParseFirmwareVersion(text);
        (void)qv4hd::CapabilitiesFor(qv4hd::GetModelClass(text), qv4hd::IsTVariant(text), text);
        if (v > 999999) {
            __builtin_trap(); // two digits per field
        }
        break;
    }
    case 2:
        (void)qv4hd::DecodeAuxData(reply, static_cast<std::uint32_t>(length), 2000);
        break;
    default:
        (void)qv4hd::GetModelClass(text);
        break;
    }
    return 0;
}
