#include "common/connection_entry.h"

#include "common/c_integer.h"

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
    // Only the low 8 bits of the result are kept, so counting modulo 2^32 gives the same
    // answer as an exact count.
    const std::uint32_t value = ReadCInteger(rest);
    return static_cast<std::uint8_t>(value - 1u);
}

bool PortIndexReaches(const std::string& name) {
    const unsigned opened = unsigned{GetPortIndex(kConnectionSerial, name)} + 1u;
    return name == "COM" + std::to_string(opened);
}

} // namespace pantegra

extern "C" void ReleaseConnection(void* releaseArg) {
    if (releaseArg != nullptr) {
        static_cast<pantegra::CConnectionEntry*>(releaseArg)->Release();
    }
}
