#include "model/KeyCommands.h"

#include <pluginsupport/TransponderBanks.h>

#include "model/KeySystemTextIds.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {
namespace {

// The configuration keys' read and write.
constexpr ReaderWait kWaitConfigKey{2500, 100};

bool ModBusErase(const CKeyPageModel& key, KeyCommand command) {
    return command == KeyCommand::Erase && key.ReaderKind() == KeyReaderKind::ModBus;
}

} // namespace

KeyBuildResult PrepareKeyCommand(CKeyPageModel& key, KeyCommand command, const KeyEdits& edits,
                                 const KeyDate& today) {
    if (ModBusErase(key, command)) {
        key.PrepareErase();
        key.SetEraseInProgress(true);
    }
    const KeyBuildResult built = key.BuildKeyImage(edits, today);
    if (!built.ok) {
        key.SetEraseInProgress(false);
    }
    return built;
}

std::uint32_t KeyAskedAboutRefusal(const CKeyPageModel& key, std::uint32_t serial) {
    // The image is what the poll cycle read last: a key read that a close dropped before the
    // page showed it is there too.
    if (key.Shown().serial != serial || CKeyPageModel::Serial(key.KeyImage()) != serial) {
        return kIdsKeyNotInField;
    }
    return key.Unlocked() ? 0 : kIdsKeyLockedAgain;
}

std::uint32_t FieldKeyRefusal(CProtocolManager& manager, std::uint32_t serial) {
    CTransponderBanks field;
    switch (manager.ReadFieldKey(kWaitKeyProbe.timeoutMs, kWaitKeyProbe.stepMs, &field)) {
    case FieldState::Key:
        return CKeyPageModel::Serial(field) == serial ? 0 : kIdsKeyNotInField;
    case FieldState::NoKey:
        return kIdsKeyNotInField;
    case FieldState::NoAnswer:
        break;
    }
    return kIdsReaderNoAnswer;
}

std::uint32_t KeyWriteText(const KeyWriteOutcome& outcome, std::uint32_t written,
                           std::uint32_t failed) {
    switch (outcome.end) {
    case KeyWriteOutcome::End::Written:
        return written;
    case KeyWriteOutcome::End::KeyLeft:
        // Before its first bank the key was never written to; after it, a key seen in its
        // place may have been.
        if (!outcome.sent) {
            return kIdsKeyNotInField;
        }
        return outcome.otherKey ? kIdsKeyOtherMayBeWritten : kIdsKeyLeftDuringWrite;
    case KeyWriteOutcome::End::Unconfirmed:
        return kIdsKeyWriteUnconfirmed;
    case KeyWriteOutcome::End::SerialReadOther:
        return kIdsKeySerialReadOther;
    case KeyWriteOutcome::End::Failed:
        break;
    }
    // Nothing sent: the reader did not answer when the key was looked for.
    return outcome.sent ? failed : kIdsReaderNoAnswer;
}

KeyCommandResult RunKeyCommand(CProtocolManager& manager, CKeyPageModel& key, const KeyOrder& order,
                               const KeyDate& today) {
    KeyCommandResult result;
    if (const std::uint32_t refused = KeyAskedAboutRefusal(key, order.serial); refused != 0) {
        result.textId = refused;
        return result;
    }
    const KeyBuildResult trial = key.CheckKeyEdits(order.edits);
    if (!trial.ok) {
        result.refusal = trial.refusal;
        return result;
    }
    // The key may have been swapped in the field without the page seeing it leave. A legacy
    // erase is one initialisation exchange: the field is looked at before it. A bound write's
    // own first look, before its first bank, is its check: a second look would only add a read.
    const bool erase = order.command == KeyCommand::Erase;
    const bool initialise = erase && !ModBusErase(key, order.command);
    if (initialise) {
        if (const std::uint32_t refused = FieldKeyRefusal(manager, order.serial); refused != 0) {
            result.textId = refused;
            return result;
        }
    }
    const CTransponderBanks asRead = key.KeyImage();
    const KeyBuildResult built = PrepareKeyCommand(key, order.command, order.edits, today);
    result.restoredMeaningless = built.restoredMeaningless;
    if (!built.ok) {
        result.refusal = built.refusal;
        return result;
    }
    result.sent = true;
    CTransponderBanks* image = &key.KeyImage();
    if (initialise) {
        // A legacy reader initialises the key itself, keeping its type and serial.
        result.ok = manager.InitializeKey(CKeyPageModel::Type(*image), order.serial,
                                          kWaitKeyInit.timeoutMs, kWaitKeyInit.stepMs) != 0;
        result.textId = result.ok ? kIdsOutcomeKeyErased : kIdsKeyInitError;
        return result;
    }
    const ReaderWait w = kWaitKeyWrite;
    const KeyWriteOutcome outcome =
        manager.WriteOntoKey(key.EraseInProgress() ? KeyWriteBanks::Extended : KeyWriteBanks::Image,
                             w.timeoutMs, w.stepMs, image);
    key.SetEraseInProgress(false);
    if (!outcome.sent) {
        // Refused before its first bank: the model keeps the key as it was read, not the image
        // built for it. The page reads the key again after any command that was not refused
        // by the page itself, which sets up the rest of the model anew.
        *image = asRead;
    }
    result.ok = outcome.end == KeyWriteOutcome::End::Written;
    result.sent = outcome.sent;
    result.otherSerial = outcome.otherKey;
    result.textId = KeyWriteText(outcome, erase ? kIdsOutcomeKeyErased : kIdsOutcomeKeyWritten,
                                 kIdsKeyWriteError);
    return result;
}

bool ReadKeyOnRequest(CProtocolManager& manager, CKeyPageModel& key) {
    return manager.ReadKey(kWaitKeyProbe.timeoutMs, kWaitKeyProbe.stepMs, 0, &key.KeyImage()) != 0;
}

ConfigKeyReader ConfigKeyReaderOf(const ReaderContext& rc) {
    ConfigKeyReader reader;
    reader.deviceKind = rc.deviceKind;
    reader.mode = rc.operatingMode;
    reader.extendedReader = rc.extendedReader;
    reader.priceLines = rc.priceLines;
    reader.blackListSize = rc.keyBlackListSize;
    reader.decimals = rc.currencyDecimals;
    return reader;
}

ConfigKeyHeader ConfigKeyHeaderOf(const CKeyPageModel& key) {
    ConfigKeyHeader header;
    header.keyType = key.ConfigKeyType();
    header.operatorCode = key.ConfigOperator();
    header.locationCode = key.ConfigLocation();
    header.machineCode = key.ConfigMachine();
    return header;
}

CConfigKeyRun::CConfigKeyRun(CReaderModels& models, const CKeyPageModel& key)
    : pages_(SnapshotConfigKeyPages(models)), reader_(ConfigKeyReaderOf(key.Reader())),
      header_(ConfigKeyHeaderOf(key)), data_(reader_.IsModBus()) {}

void CConfigKeyRun::Build(const ConfigKeySelection& selection) {
    data_ = BuildConfigurationData(reader_, selection, pages_.Sources());
    written_ = 0;
}

ConfigFieldRead CConfigKeyRun::ReadFieldKey(CProtocolManager& manager, CKeyPageModel& key) const {
    ConfigFieldRead read;
    CTransponderBanks& image = key.KeyImage();
    read.ok =
        manager.ReadConfigurationKey(kWaitConfigKey.timeoutMs, kWaitConfigKey.stepMs, &image) != 0;
    if (read.ok) {
        read.field = InspectFieldKey(image, reader_.IsModBus());
        read.privilege = DescribeKeyType(read.field.type, key.ReaderKind()).privilege;
    }
    return read;
}

KeyWriteOutcome CConfigKeyRun::WriteKey(CProtocolManager& manager, CKeyPageModel& key, int k) {
    CTransponderBanks& image = key.KeyImage();
    PrepareConfigurationKey(image, data_, k - 1, header_, reader_.IsModBus());
    const KeyWriteOutcome outcome = manager.WriteOntoKey(
        KeyWriteBanks::Configuration, kWaitConfigKey.timeoutMs, kWaitConfigKey.stepMs, &image);
    if (outcome.end == KeyWriteOutcome::End::Written) {
        ++written_;
    }
    return outcome;
}

CConfigKeyRun::Turn CConfigKeyRun::WriteFieldKey(CProtocolManager& manager, CKeyPageModel& key,
                                                 int k, std::optional<std::uint32_t> overwrite) {
    Turn turn;
    const ConfigFieldRead read = ReadFieldKey(manager, key);
    if (!read.ok) {
        return turn;
    }
    turn.serial = read.field.serial;
    turn.privilege = read.privilege;
    if (overwrite && *overwrite != turn.serial) {
        turn.end = Turn::End::OtherKey;
    } else if (!overwrite && read.field.holdsMoney) {
        turn.end = Turn::End::AskOverwrite;
    } else {
        const KeyWriteOutcome outcome = WriteKey(manager, key, k);
        switch (outcome.end) {
        case KeyWriteOutcome::End::Written:
            turn.end = Turn::End::Written;
            break;
        case KeyWriteOutcome::End::KeyLeft:
            // Gone before its first bank, the key read for the turn was never written to.
            turn.end = outcome.sent ? Turn::End::KeyLeft : Turn::End::OtherKey;
            turn.other = outcome.otherKey;
            break;
        case KeyWriteOutcome::End::Unconfirmed:
        case KeyWriteOutcome::End::SerialReadOther: // a configuration key's serial is not written
            turn.end = Turn::End::Unconfirmed;
            break;
        case KeyWriteOutcome::End::Failed:
            turn.end = Turn::End::WriteError;
            break;
        }
    }
    return turn;
}

} // namespace tolvane
