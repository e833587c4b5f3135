#include "model/UnitGuard.h"

#include "model/Identification.h"
#include "model/ValidatorLink.h"

#include "serilon_plugin/CheckedAttempts.h"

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
    // The library repeats a frame that got no answer by itself, a second later, to whatever is
    // on the line by then: under the guard each attempt goes out alone, a reply that comes as
    // late as one of the library's later attempts would have taken it still answers it, and the
    // next attempt goes only after a check has found the same validator.
    const bool answered = serilon_plugin::SendCheckedAttempts(
        session_, kRetries,
        [this](std::uint8_t attempt) {
            if (attempt > 0) {
                RequireCheck();
            }
            if (!Admits()) {
                return false;
            }
            sent_ = true;
            return true;
        },
        exchange);
    if (!answered) {
        RequireCheck();
        Admits(); // the verdict is known before the command decides on its next step
    }
    return answered;
}

bool SendGuarded(CUnitGuard* unit, const std::function<bool()>& exchange) {
    return unit != nullptr ? unit->Send(exchange) : exchange();
}

} // namespace qv4hd
