#include "model/UnitGuard.h"

#include "model/Identification.h"

namespace qv4hd {

CUnitGuard::CUnitGuard(std::uint8_t session, std::uint16_t baseYear,
                       std::optional<std::uint32_t> forSerial)
    : session_(session), baseYear_(baseYear), forSerial_(forSerial) {}

bool CUnitGuard::Admits() {
    if (Refused()) {
        return false;
    }
    if (!owed_) {
        return true;
    }
    // The serial is in the auxiliary data: one exchange, whatever answers it.
    const std::optional<AuxData> aux = ReadAuxData(session_, baseYear_);
    if (!aux) {
        verdict_ = Verdict::NoUnit;
        return false;
    }
    if (!forSerial_) {
        forSerial_ = aux->serial; // the command is for the validator it first finds
    } else if (aux->serial != *forSerial_) {
        found_ = aux->serial;
        verdict_ = Verdict::OtherUnit;
        return false;
    }
    owed_ = false;
    return true;
}

bool CUnitGuard::Send(const std::function<bool()>& exchange) {
    if (!Admits()) {
        return false;
    }
    sent_ = true;
    if (exchange()) {
        return true;
    }
    RequireCheck();
    Admits(); // the verdict is known before the command decides on its next step
    return false;
}

bool SendGuarded(CUnitGuard* unit, const std::function<bool()>& exchange) {
    return unit != nullptr ? unit->Send(exchange) : exchange();
}

} // namespace qv4hd
