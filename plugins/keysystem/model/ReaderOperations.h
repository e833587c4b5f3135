// The reader page's operations on the reader as a whole: Write M / P / V, Synch Time and Init
// Device (with the mass-production set-up). Each runs on a command worker with the window's
// bus token held, talks to the reader only through the protocol manager and the page models,
// and returns what the window must show afterwards. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ModeModel.h"
#include "model/PollCycle.h"

namespace tolvane {

class CProtocolManager;
class CReaderModels;

// The plug-in settings Init Device follows, as they stood when the user pressed the button.
struct InitDeviceSettings {
    bool ignore120Prices = false; // a legacy Executive reader's memory is left alone
    bool massProduction = false;
    std::string modeFile;
    std::string priceFile;
    std::string validatorFile;
};

// What an operation leaves for the window to show.
struct OperationOutcome {
    // Messages to show, joined by a line break (0: none).
    std::uint32_t messageId = 0;
    std::uint32_t secondLineId = 0;
    // A production file refused for a value the reader cannot take: the file and the value.
    std::string refusedFile;
    std::optional<FileValueRefusal> refusedValue;
    bool warning = false;
    // Init Device identified the reader again: what it found (the pages are resized for it).
    bool reidentified = false;
    ReloadResult reader;
    // The serial the reader confirmed taking as its own (the mode page's, or its own kept).
    std::optional<std::uint32_t> readerSerialGiven;
};

// The currency decimals Write M / P / V would give the reader, when the mode page's differ from
// the reader's own (the user changed the base value, or loaded a mode file).
std::optional<DecimalsChange> PendingDecimalsChange(const CReaderModels& models);
// The user changed the base value and agreed to its decimals: the amounts the other pages hold
// become the same amounts in the new decimals. Amounts are converted here only, never on their
// way to the reader.
void AdoptModeDecimals(CReaderModels& models);

// The amounts of the pages `pageSlots` that the change of decimals `change` does not keep, page
// by page in the pages' order: the mode page's typed amounts its new decimals rounded, the other
// pages' amounts before they are converted to it.
std::vector<AmountChange> AmountsChangedByDecimals(const CReaderModels& models,
                                                   const std::vector<PageSlot>& pageSlots,
                                                   const DecimalsChange& change);

// The amounts of the pages `pageSlots` that a write without a change of decimals does not send
// as typed: the mode page's typed amounts its decimals rounded, or capped to the most the
// reader holds.
std::vector<AmountChange> AmountsChangedByWrite(const CReaderModels& models,
                                                const std::vector<PageSlot>& pageSlots);

// The reader keeps its audit counters in units and nothing converts them: after the change of
// decimals `change` they read at the new base value. One amount as counted before (1 in the
// reader's decimals) and as it then reads.
AmountChange AuditCountersAfter(const DecimalsChange& change);

// The first value of the pages `pageSlots` that its field cannot take in the decimals the
// write gives the reader (the mode page's, when it is among them; each page's own otherwise).
// Nothing changes; a change of decimals is judged before the amounts are converted to it.
std::optional<FieldRefusal> CheckWriteAll(const CReaderModels& models,
                                          const std::vector<PageSlot>& pageSlots);

// The mode, price and validator models write to the reader, every one even after a failure
// (a failed write shows nothing: the reload that follows shows what the reader holds), then
// the reader stores its settings. `pageSlots` names the pages whose edits were taken. A value
// that does not fit its field stops the write before anything is sent.
struct WriteAllResult {
    std::vector<PageSlot> written; // the reader took the page whole
    std::vector<PageSlot> failed;  // it did not
    // (a page with nothing to send to this reader in its mode is in neither)
    std::optional<FieldRefusal> refused; // nothing was written
    // The reader confirmed that it stored its settings (a ModBus reader that did not may lose
    // them at its next power-off).
    bool stored = true;
    // The serial the mode page's identification gave the reader, once the reader confirmed it
    // (whatever became of the page's other settings).
    std::optional<std::uint32_t> readerSerialGiven;
};
WriteAllResult WriteAll(CProtocolManager& manager, CReaderModels& models,
                        const std::vector<PageSlot>& pageSlots);

// Sets the reader's clock to the PC's local time, read only now that the token is held; false
// when the reader did not take it.
bool SynchTime(CProtocolManager& manager);

// Prepares the reader for use. `identity` is the reader as the window last identified it.
// The first step the reader does not take (the erase, a write, the store of its settings, the
// reading of its identity) ends the preparation, named in the outcome with "Initialization not
// complete!", as every outcome short of the end is.
OperationOutcome InitDevice(CProtocolManager& manager, std::uint8_t deviceKind,
                            const ReaderIdentity& identity, CReaderModels& models,
                            const InitDeviceSettings& settings);

// The currency decimals a production set-up takes from the base value's text: as many as it
// shows without trailing zeros, at most 3 (none for a text that is no number).
unsigned DecimalsOfText(const std::string& text, unsigned maximum);

} // namespace tolvane
