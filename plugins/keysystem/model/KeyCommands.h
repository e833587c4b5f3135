// The transponder-key page's device sequences: "Write on Key!", "Erase Key!" and "Read Key
// (MDB)", and the configuration-key writer's read, inspection and write of each key. Each step
// runs on a worker with the window's bus token held and returns what the page then shows; the
// page only collects what was typed and asks its questions between the steps. No Qt.
#pragma once

#include <cstdint>
#include <optional>

#include "model/ConfigKeyBuilder.h"
#include "model/ConfigKeyPages.h"
#include "model/KeyPageModel.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {

class CProtocolManager;
class CReaderModels;

// ---- "Write on Key!", "Erase Key!", "Read Key (MDB)" ----

enum class KeyCommand {
    Write, // the key image, banks 2 to 4
    Erase, // ModBus: banks 2 to 7 written cleared; legacy: the reader initialises the key
};

// A key command as the user asked for it: what was typed, and the key the page showed then.
// It reaches that key only: when it runs, the page must still show it unlocked and the key in
// the reader's field must be the same key (its serial); otherwise nothing is sent.
struct KeyOrder {
    KeyCommand command = KeyCommand::Write;
    KeyEdits edits;
    std::uint32_t serial = 0;
};

// How a key command ended: the outcome line's text on success, the error message otherwise.
// `sent` false: nothing reached the reader (a refusal: `textId`, or a typed value the image
// cannot take, `refusal`). `textId` kIdsKeyNotInField, kIdsKeyLockedAgain, kIdsReaderNoAnswer,
// kIdsKeyLeftDuringWrite and kIdsKeyWriteUnconfirmed take the serial; kIdsKeyOtherMayBeWritten
// the serial and `otherSerial`.
struct KeyCommandResult {
    bool ok = false;
    bool sent = false;
    std::uint32_t textId = 0;
    std::optional<KeyRefusal> refusal;
    bool restoredMeaningless = false; // "Restoring meaningless Key privilege!"
    // kIdsKeyOtherMayBeWritten: the other key's serial (its %2).
    std::optional<std::uint32_t> otherSerial;
};

// With the token held: 0 while the model shows the key `serial` unlocked, else why not
// (kIdsKeyNotInField: another key, or none, is shown; kIdsKeyLockedAgain: it left the field and
// came back locked).
std::uint32_t KeyAskedAboutRefusal(const CKeyPageModel& key, std::uint32_t serial);
// With the token held: 0 when the key in the reader's field reads as the key `serial`, else
// why not (kIdsKeyNotInField: another key, or none; kIdsReaderNoAnswer: the reader did not
// answer). The model is not touched.
std::uint32_t FieldKeyRefusal(CProtocolManager& manager, std::uint32_t serial);
// The text that ends a key write bound to the key `serial` (kIdsKeyNotInField,
// kIdsKeyLeftDuringWrite and kIdsKeyWriteUnconfirmed take the serial; kIdsKeyOtherMayBeWritten
// the other key's too): `written` on success, `failed` when an exchange failed with the key in
// place, kIdsReaderNoAnswer when the reader did not answer before anything was sent.
std::uint32_t KeyWriteText(const KeyWriteOutcome& outcome, std::uint32_t written,
                           std::uint32_t failed);

// Before the command, with the token held: builds the key image from `edits` (after clearing
// what a ModBus erase clears). A refusal leaves no erase in progress.
KeyBuildResult PrepareKeyCommand(CKeyPageModel& key, KeyCommand command, const KeyEdits& edits,
                                 const KeyDate& today);
// The whole command, on the worker with the token held: the model is checked for the key
// asked about and what was typed, the key in the field is read and compared, and only then is
// the image built and sent. The erase in progress ends with it.
KeyCommandResult RunKeyCommand(CProtocolManager& manager, CKeyPageModel& key, const KeyOrder& order,
                               const KeyDate& today);
// "Read Key (MDB)": the key in the field into the model's image; true when one was read.
bool ReadKeyOnRequest(CProtocolManager& manager, CKeyPageModel& key);

// ---- configuration keys ----

// The reader the keys are built for, and the header every key gets, from the key page's model.
ConfigKeyReader ConfigKeyReaderOf(const ReaderContext& reader);
ConfigKeyHeader ConfigKeyHeaderOf(const CKeyPageModel& key);

// What the key in the field held when it was read.
struct ConfigFieldRead {
    bool ok = false;
    FieldKey field;
    Privilege privilege = Privilege::Unknown; // the field key's, for the overwrite question
};

// One run of the configuration-key writer: the pages' values, the reader, the header and the
// keys built from the user's choice. Taken whole while the token is held, then used without
// touching the page models again.
class CConfigKeyRun {
public:
    CConfigKeyRun(CReaderModels& models, const CKeyPageModel& key);
    CConfigKeyRun(const CConfigKeyRun&) = delete;
    CConfigKeyRun& operator=(const CConfigKeyRun&) = delete;

    const ConfigKeyReader& Reader() const { return reader_; }
    // The pages' values the selection dialog counts with (point into this run).
    ConfigKeySources Sources() const { return pages_.Sources(); }

    // Builds the keys the user chose.
    void Build(const ConfigKeySelection& selection);
    int Count() const { return data_.Keys(); }
    int Written() const { return written_; }

    // Reads the key in the field into `key`'s image and says what it holds.
    ConfigFieldRead ReadFieldKey(CProtocolManager& manager, CKeyPageModel& key) const;
    // Puts the header and the records of key k (from 1) into the image read last and writes
    // it onto the key read last, and no other; a written key counts.
    KeyWriteOutcome WriteKey(CProtocolManager& manager, CKeyPageModel& key, int k);

    // How one key's turn of the run ended.
    struct Turn {
        enum class End {
            Written,
            ReadError,
            WriteError,
            OtherKey,     // the key in the field is not the one the overwrite was asked for, or
                          // the key read left the field before its first bank: `serial`
            KeyLeft,      // the key left the field while its banks were written: `serial`
                          // (and `other`, the key then seen in its place, may be written too)
            Unconfirmed,  // every bank went out, but the key did not read back as written
            AskOverwrite, // it holds money: nothing written, the user is asked first
        };
        End end = End::ReadError;
        std::uint32_t serial = 0;                 // the key read in the field
        Privilege privilege = Privilege::Unknown; // its privilege, for the question
        std::optional<std::uint32_t> other;       // KeyLeft: another key seen in the field
    };
    // Key k's whole turn as one write: the key in the field is read and, unless it holds money
    // (then nothing is written and the user is asked), key k is written onto it. With
    // `overwrite` (the serial the user agreed to overwrite) the key must be that one.
    Turn WriteFieldKey(CProtocolManager& manager, CKeyPageModel& key, int k,
                       std::optional<std::uint32_t> overwrite);

private:
    ConfigKeyPages pages_;
    ConfigKeyReader reader_;
    ConfigKeyHeader header_;
    CConfigKeyData data_{false};
    int written_ = 0;
};

} // namespace tolvane
