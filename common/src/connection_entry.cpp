#include "common/connection_entry.h"

namespace pantegra {

bool CConnectionEntry::TryAcquire() {
    if (type_ == kConnectionFile) {
        return true;
    }
    if (inUse_ == 1) {
        return false;
    }
    inUse_ = 1;
    return true;
}

std::uint8_t GetPortIndex(std::int32_t type, const std::string& name) {
    if (type != kConnectionSerial) {
        return 0;
    }
    std::string rest;
    for (char c : name) {
        if (c != 'C' && c != 'O' && c != 'M') {
            rest += c;
        }
    }
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || (rest[i] >= '\t' && rest[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
        negative = rest[i] == '-';
        ++i;
    }
    // Only the low 8 bits of the result are kept, so counting modulo 2^32 gives the same
    // answer as an exact count and never overflows.
    std::uint32_t value = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        value = value * 10u + static_cast<std::uint32_t>(rest[i] - '0');
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<std::uint8_t>(value - 1u);
}

} // namespace pantegra

extern "C" void ReleaseConnection(void* releaseArg) {
    if (releaseArg != nullptr) {
        static_cast<pantegra::CConnectionEntry*>(releaseArg)->Release();
    }
}
