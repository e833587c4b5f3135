#include "protocol/ProtocolManager.h"

#include <cmath>

namespace tolvane {

std::uint16_t TruncateToWord(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    // fmod of an integral double is exact, so this keeps the low 16 bits of any magnitude.
    double low = std::fmod(std::trunc(value), 65536.0);
    if (low < 0) {
        low += 65536.0;
    }
    return static_cast<std::uint16_t>(low);
}

CProtocolManager::~CProtocolManager() = default;


} // namespace tolvane
