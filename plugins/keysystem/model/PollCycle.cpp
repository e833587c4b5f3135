// The poll cycle.
#include "model/PollCycle.h"

#include "protocol/KeyImage.h"
#include "protocol/ProtocolManager.h"
#include <utility>

#include "pluginsupport/BusToken.h"

namespace tolvane {

ReaderContext MakeReaderContext(std::uint8_t deviceKind, const ReloadResult& reader) {
    ReaderContext context;
    context.deviceKind = deviceKind;
    context.firmware = reader.identity.firmware;
    context.releaseDate = reader.identity.releaseDate;
    context.bugfix = reader.identity.bugfix;
    context.operatingMode = reader.identity.operatingMode;
    context.extendedReader = reader.extendedReader;
    context.currencyDecimals = reader.identity.currencyDecimals;
    context.priceLines = reader.sizes.priceLines;
    context.blackListColumns = reader.sizes.blackListColumns;
    context.keyBlackListSize = reader.sizes.keyBlackListSize;
    return context;
}

CPollCycle::CPollCycle(std::uint8_t deviceKind, CProtocolManager& manager, CBusToken& token,
                       IPollTarget& target)
    : kind_(deviceKind), manager_(manager), token_(token), target_(target) {}

CPollCycle::Outcome CPollCycle::RunOnce() {
    // Given back when the cycle returns, unless it passed to the target.
    CBusToken::CHold token = token_.TryHold();
    if (!token) {
        return Outcome::Skipped;
    }
    std::uint16_t currency = 0;
    std::uint16_t mode = 0;
    const bool answered =
        manager_.ReadCurrency(&currency) != 0 && manager_.ReadOperatingMode(&mode) != 0;
    if (!answered) {
        Failed();
        return Outcome::Failed;
    }
    pingFailures_ = 0;
    mode_ = mode;
    target_.ApplyCurrencyDecimals(CurrencyDecimals(currency));
    target_.ShowPollMode(mode);
    if (!pingShown) {
        target_.ShowPingOk();
        pingShown = true;
    }
    if (!pagesLoaded) {
        if (pageEdits == PageEdits::Unjudged) {
            // The window has not yet looked at the pages since the connection was lost.
            return Outcome::Good;
        }
        Reload(std::move(token)); // the token passes to the target
        return Outcome::Good;
    }
    if (IsLegacyMdb(kind_, mode)) {
        target_.EnableMdbKeyRead();
        return Outcome::Good;
    }
    std::uint32_t serial = 0;
    if (manager_.ProbeKeySerial(kPollKeyTimeoutMs, kPollKeyStepMs, &serial) != 0) {
        // The key shown is still there. Another one is read as a new key, also when it took
        // the shown key's place between two probes, which then never found the field empty.
        if (keyPresent && serial == shownKeySerial_) {
            return Outcome::Good;
        }
        target_.KeyReadStarting();
        CTransponderBanks* image = target_.KeyImage();
        const bool read = manager_.ReadKey(kPollKeyTimeoutMs, kPollKeyStepMs, 0, image) != 0;
        keyPresent = read;
        if (read) {
            // The key as read, which may have been swapped again since the probe.
            shownKeySerial_ = KeySerialOf(*image);
        }
        if (!read) {
            pingShown = false; // the next good cycle shows "Ping: OK" again
        }
        target_.ShowKeyRead(read, std::move(token)); // the token passes to the target
        return Outcome::Good;
    }
    if (keyPresent) {
        target_.ShowKeyLeft();
    }
    keyPresent = false;
    return Outcome::Good;
}

void CPollCycle::Reload(CBusToken::CHold token) {
    ReloadResult result;
    result.identityOk = ReadReaderIdentity(manager_, result.identity);
    result.extendedReader =
        IsExtendedReader(kind_, result.identity.firmware, result.identity.bugfix);
    if (result.identityOk) {
        // The sizes follow the mode just identified, so a mode written a moment ago already
        // shapes the pages that are read now.
        mode_ = result.identity.operatingMode;
        result.sizes = DecideReaderSizes(kind_, result.extendedReader,
                                         result.identity.operatingMode, manager_);
        std::uint32_t serial = 0;
        if (manager_.ReadIdentification(&serial, nullptr, nullptr, nullptr, nullptr) != 0) {
            result.readerSerial = serial;
        }
        if (pageEdits == PageEdits::Held) {
            result.overEdits = true; // the window asks before anything replaces them
        } else {
            result.pagesRead = target_.ReadPages(result);
        }
    }
    pagesLoaded = result.pagesRead;
    if (!result.pagesRead && !result.overEdits) {
        pingShown = false;
    }
    keyPresent = false;
    target_.ShowReload(result, std::move(token));
}

void CPollCycle::Failed() {
    // A legacy reader in MDB mode may stay silent while it serves the machine.
    if (IsLegacyMdb(kind_, mode_)) {
        return;
    }
    pingFailures_ = static_cast<std::uint8_t>(pingFailures_ + 1);
    if (pingFailures_ >= 2) {
        if (target_.JudgesPageEdits()) {
            pageEdits = PageEdits::Unjudged;
        }
        target_.ShowPingLost();
        pingShown = false;
        pagesLoaded = false;
        keyPresent = false;
    }
}

std::chrono::milliseconds CPollCycle::Pause(const PollTiming& timing) const {
    return IsLegacyParallel(kind_, mode_) ? timing.cycle + timing.parallelExtra : timing.cycle;
}

} // namespace tolvane
