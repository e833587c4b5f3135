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

KeyCommandResult RunKeyCommand(CProtocolManager& manager, CKeyPageModel& key, KeyCommand command) {
    CTransponderBanks* image = &key.KeyImage();
    if (command == KeyCommand::Erase && !ModBusErase(key, command)) {
        // A legacy reader initialises the key itself, keeping its type and serial.
        const bool ok =
            manager.InitializeKey(CKeyPageModel::Type(*image), CKeyPageModel::Serial(*image),
                                  kWaitKeyInit.timeoutMs, kWaitKeyInit.stepMs) != 0;
        return {ok, ok ? kIdsOutcomeKeyErased : kIdsKeyInitError};
    }
    const ReaderWait w = kWaitKeyWrite;
    const bool ok =
        (key.EraseInProgress() ? manager.WriteKeyExtended(w.timeoutMs, w.stepMs, 0, image)
                               : manager.WriteKey(w.timeoutMs, w.stepMs, 0, image)) != 0;
    const bool erased = command == KeyCommand::Erase;
    return {ok, ok ? (erased ? kIdsOutcomeKeyErased : kIdsOutcomeKeyWritten) : kIdsKeyWriteError};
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

bool CConfigKeyRun::WriteKey(CProtocolManager& manager, CKeyPageModel& key, int k) {
    CTransponderBanks& image = key.KeyImage();
    PrepareConfigurationKey(image, data_, k - 1, header_, reader_.IsModBus());
    const bool ok =
        manager.WriteConfigurationKey(kWaitConfigKey.timeoutMs, kWaitConfigKey.stepMs, &image) != 0;
    if (ok) {
        ++written_;
    }
    return ok;
}

} // namespace tolvane
