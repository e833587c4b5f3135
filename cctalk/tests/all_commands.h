// One call of every command export with representative arguments, and the header it must
// send. Written from the command list, independently of the library's own table.
#pragma once

#include <serilon/Serilon.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace serilon_test {

// Pairs an export with the header it must send; `call` runs that export on the given session with
// fixed arguments and returns its result.
struct CommandCall {
    const char* name;
    // The command byte the request for this export must carry.
    std::uint8_t header;
    // Gets only the session number, so every other argument must already be fixed inside the
    // callable.
    std::function<int(std::uint8_t session)> call;
};

// The table is rebuilt on each call. The argument storage is function-local static, so the wrapper
// lambdas can use it without capturing it, and outputs written by a call stay valid after the
// table is gone. All entries share this storage, so one call's outputs overwrite the previous
// call's.
inline std::vector<CommandCall> AllCommands() {
    // 255 bytes gives every variable-length read room for a full reply, whatever its length.
    static std::uint8_t buffer[255];
    // A single in/out length shared by every read that takes (buffer, length). Whatever the last
    // read left here becomes the next call's entry value unless a wrapper resets it.
    static std::uint32_t length;
    // `a` and `b` take single-byte outputs. `c` takes two-byte outputs: the dates and the coin
    // position.
    static std::uint8_t a, b, c[2];
    // Takes the 32-bit outputs: serial number and counters.
    static std::uint32_t number;
    // Fixed input bytes. Block writes send all four, selector writes send the first two, and the
    // country-code write reads from the start of the array.
    static const std::uint8_t data[4] = {0x10, 0x20, 0x30, 0x40};
    using S = std::uint8_t;
    // Each helper below adapts one export signature to the session-only `call`. `out` passes the
    // shared buffer and length.
    auto out = [](int (*fn)(S, std::uint8_t*, std::uint32_t*)) {
        return [fn](S s) { return fn(s, buffer, &length); };
    };
    // Single-byte reads land in the shared `a`.
    auto byteOut = [](int (*fn)(S, std::uint8_t*)) { return [fn](S s) { return fn(s, &a); }; };
    // Single-byte writes all send 0x5A.
    auto byteIn = [](int (*fn)(S, std::uint8_t)) { return [fn](S s) { return fn(s, 0x5A); }; };
    // 32-bit reads land in the shared `number`.
    auto counter = [](int (*fn)(S, std::uint32_t*)) {
        return [fn](S s) { return fn(s, &number); };
    };
    // Block writes send all four bytes of `data`.
    auto block = [](int (*fn)(S, const std::uint8_t*, std::uint32_t)) {
        return [fn](S s) { return fn(s, data, 4); };
    };
    // Selector writes pass selector 3 and then only the first two data bytes, e.g. 3, 0x10, 0x20.
    auto selectorBlock = [](int (*fn)(S, S, const std::uint8_t*, std::uint32_t)) {
        return [fn](S s) { return fn(s, 3, data, 2); };
    };
    // Selector reads pass selector 3 and fill the shared buffer and length.
    auto selectorRead = [](int (*fn)(S, S, std::uint8_t*, std::uint32_t*)) {
        return [fn](S s) { return fn(s, 3, buffer, &length); };
    };
    // For payout reads the entry length says whether buffer[0] is a request byte. Because `length`
    // is shared and earlier reads change it, both values are set again on every call.
    auto payout = [](int (*fn)(S, std::uint8_t*, std::uint32_t*)) {
        // Sets length 1 with buffer[0] = 1, so each payout request carries the one request byte 1.
        return [fn](S s) {
            buffer[0] = 1;
            length = 1;
            return fn(s, buffer, &length);
        };
    };
    // Commands that take only the session.
    auto none = [](int (*fn)(S)) { return [fn](S s) { return fn(s); }; };
    // Entries are grouped by argument shape. The header column is the expected command byte
    // written out by hand, not read from the library.
    return {
        {"CCT_FactorySetupandTest", 255, none(CCT_FactorySetupandTest)},
        {"CCT_SimplePoll", 254, none(CCT_SimplePoll)},
        {"CCT_CountersToEEPROM", 198, none(CCT_CountersToEEPROM)},
        {"CCT_EmergencyStop", 172, none(CCT_EmergencyStop)},
        {"CCT_StopConfigurationOnSCI2", 62, none(CCT_StopConfigurationOnSCI2)},
        {"CCT_CustomResetFlashCounters", 56, none(CCT_CustomResetFlashCounters)},
        {"CCT_CustomEnterTestMode", 45, none(CCT_CustomEnterTestMode)},
        {"CCT_BeginConfigurationOnSCI2", 40, none(CCT_BeginConfigurationOnSCI2)},
        {"CCT_CustomBlockCcTalkFull", 33, none(CCT_CustomBlockCcTalkFull)},
        {"CCT_CustomBlockCcTalkItaly", 30, none(CCT_CustomBlockCcTalkItaly)},
        {"CCT_CustomEraseEEPROM", 23, none(CCT_CustomEraseEEPROM)},
        {"CCT_ClearCommsStatus", 3, none(CCT_ClearCommsStatus)},
        {"CCT_ResetDevice", 1, none(CCT_ResetDevice)},

        {"CCT_TestSolenoids", 240, byteIn(CCT_TestSolenoids)},
        {"CCT_TestOutputLines", 238, byteIn(CCT_TestOutputLines)},
        {"CCT_LatchOutputs", 233, byteIn(CCT_LatchOutputs)},
        {"CCT_ModifyMasterInhibitStatus", 228, byteIn(CCT_ModifyMasterInhibitStatus)},
        {"CCT_ModifySorterOverrideStatus", 222, byteIn(CCT_ModifySorterOverrideStatus)},
        {"CCT_TeachModeControl", 202, byteIn(CCT_TeachModeControl)},
        {"CCT_ModifyDefaultSorterPath", 189, byteIn(CCT_ModifyDefaultSorterPath)},
        {"CCT_EnableHopper", 164, byteIn(CCT_EnableHopper)},
        {"CCT_CustomWriteDeckOpenCredit", 90, byteIn(CCT_CustomWriteDeckOpenCredit)},
        {"CCT_CustomModifyEnableCoin", 84, byteIn(CCT_CustomModifyEnableCoin)},
        {"CCT_CustomWriteChannelType", 72, byteIn(CCT_CustomWriteChannelType)},
        {"CCT_CustomWriteJamTime", 68, byteIn(CCT_CustomWriteJamTime)},
        {"CCT_CustomWriteWatchDog", 66, byteIn(CCT_CustomWriteWatchDog)},
        {"CCT_CustomWriteParallelTime", 46, byteIn(CCT_CustomWriteParallelTime)},
        {"CCT_CustomModifyDatabaseVersion", 39, byteIn(CCT_CustomModifyDatabaseVersion)},
        {"CCT_CustomModifyPollingPriority", 38, byteIn(CCT_CustomModifyPollingPriority)},
        {"CCT_CustomNormalizzazione", 96, byteIn(CCT_CustomNormalizzazione)},
        {"CCT_CustomLEDStatus", 42, byteIn(CCT_CustomLEDStatus)},
        {"CCT_CustomMaxCurrentSupply", 41, byteIn(CCT_CustomMaxCurrentSupply)},
        {"CCT_CustomForceOutputs", 43, [](S s) { return CCT_CustomForceOutputs(s, 1, 2); }},
        {"CCT_CustomWriteFishData", 36, [](S s) { return CCT_CustomWriteFishData(s, 3, 4); }},
        {"CCT_CustomWriteCountryCode", 32, [](S s) { return CCT_CustomWriteCountryCode(s, data); }},
        {"CCT_CustomWriteCRCCoding", 31, [](S s) { return CCT_CustomWriteCRCCoding(s, 1, 0); }},
        {"CCT_EnterNewPinNumber", 219, [](S s) { return CCT_EnterNewPinNumber(s, 0x01020304); }},
        {"CCT_EnterPinNumber", 218, [](S s) { return CCT_EnterPinNumber(s, 0x0A0B0C0D); }},

        {"CCT_RequestStatus", 248, byteOut(CCT_RequestStatus)},
        {"CCT_RequestDatabaseVersion", 243, byteOut(CCT_RequestDatabaseVersion)},
        {"CCT_ReadOptoStates", 236, byteOut(CCT_ReadOptoStates)},
        {"CCT_RequestSorterOverrideStatus", 221, byteOut(CCT_RequestSorterOverrideStatus)},
        {"CCT_RequestOptionFlag", 213, byteOut(CCT_RequestOptionFlag)},
        {"CCT_RequestDefaultSorterPath", 188, byteOut(CCT_RequestDefaultSorterPath)},
        {"CCT_RequestAddressMode", 169, byteOut(CCT_RequestAddressMode)},
        {"CCT_CustomReadDeckOpenCredit", 91, byteOut(CCT_CustomReadDeckOpenCredit)},
        {"CCT_CustomRequestEnableCoin", 83, byteOut(CCT_CustomRequestEnableCoin)},
        {"CCT_CustomReadChannelType", 71, byteOut(CCT_CustomReadChannelType)},
        {"CCT_CustomReadJamTime", 67, byteOut(CCT_CustomReadJamTime)},
        {"CCT_CustomReadWatchDog", 65, byteOut(CCT_CustomReadWatchDog)},
        {"CCT_CustomReadFirstCfgBlock", 51, byteOut(CCT_CustomReadFirstCfgBlock)},
        {"CCT_CustomReadTemperature", 50, byteOut(CCT_CustomReadTemperature)},
        {"CCT_CustomReadParallelTime", 47, byteOut(CCT_CustomReadParallelTime)},
        {"CCT_CustomReadInputs", 44, byteOut(CCT_CustomReadInputs)},
        {"CCT_RequestMasterInhibitStatus", 227, byteOut(CCT_RequestMasterInhibitStatus)},
        {"CCT_RequestCreationDate", 196, [](S s) { return CCT_RequestCreationDate(s, c); }},
        {"CCT_RequestLastModificationDate", 195,
         [](S s) { return CCT_RequestLastModificationDate(s, c); }},
        {"CCT_CustomRequestFishData", 37, [](S s) { return CCT_CustomRequestFishData(s, &a, &b); }},
        {"CCT_RequestPollingPriority", 249, out(CCT_RequestPollingPriority)},
        {"CCT_RequestSerialNumber", 242, counter(CCT_RequestSerialNumber)},
        {"CCT_CustomReadCRCCoding", 34, [](S s) { return CCT_CustomReadCRCCoding(s, &a, &b); }},

        {"CCT_RequestInsertionCounter", 226, counter(CCT_RequestInsertionCounter)},
        {"CCT_RequestAcceptCounter", 225, counter(CCT_RequestAcceptCounter)},
        {"CCT_RequestRejectCounter", 194, counter(CCT_RequestRejectCounter)},
        {"CCT_RequestFraudCounter", 193, counter(CCT_RequestFraudCounter)},

        {"CCT_RequestVariableSet", 247, out(CCT_RequestVariableSet)},
        {"CCT_RequestManufaturerID", 246, out(CCT_RequestManufaturerID)},
        {"CCT_RequestEquipmentCatID", 245, out(CCT_RequestEquipmentCatID)},
        {"CCT_RequestProductCode", 244, out(CCT_RequestProductCode)},
        {"CCT_RequestSoftwareRevision", 241, out(CCT_RequestSoftwareRevision)},
        {"CCT_ReadInputLines", 237, out(CCT_ReadInputLines)},
        {"CCT_PerformSelfCheck", 232, out(CCT_PerformSelfCheck)},
        {"CCT_RequestInhibitStatus", 230, out(CCT_RequestInhibitStatus)},
        {"CCT_ReadBufferedCredit", 229, out(CCT_ReadBufferedCredit)},
        {"CCT_RequestDataStorage", 216, out(CCT_RequestDataStorage)},
        {"CCT_RequestROMChecksum", 197, out(CCT_RequestROMChecksum)},
        {"CCT_RequestBuildCode", 192, out(CCT_RequestBuildCode)},
        {"CCT_RequestHopperCoin", 171, out(CCT_RequestHopperCoin)},
        {"CCT_RequestBaseYear", 170, out(CCT_RequestBaseYear)},
        {"CCT_RequestDispenseCount", 168, out(CCT_RequestDispenseCount)},
        {"CCT_RequestHopperStatus", 166, out(CCT_RequestHopperStatus)},
        {"CCT_TestHopper", 163, out(CCT_TestHopper)},
        {"CCT_RequestCipherKey", 160, out(CCT_RequestCipherKey)},
        {"CCT_RequestCountryScalingFactor", 156, out(CCT_RequestCountryScalingFactor)},
        {"CCT_CustomReadOption2", 87, out(CCT_CustomReadOption2)},
        {"CCT_CustomReadQV7TParameters", 85, out(CCT_CustomReadQV7TParameters)},
        {"CCT_CustomRequestFirmwareRevision", 82, out(CCT_CustomRequestFirmwareRevision)},
        {"CCT_CustomReadVirtualDipSwitch", 80, out(CCT_CustomReadVirtualDipSwitch)},
        {"CCT_CustomReadK52Parameters", 77, out(CCT_CustomReadK52Parameters)},
        {"CCT_CustomReadCoinValues", 75, out(CCT_CustomReadCoinValues)},
        {"CCT_CustomReadBaseValues", 73, out(CCT_CustomReadBaseValues)},
        {"CCT_CustomReadDatabaseVersionExtended", 69, out(CCT_CustomReadDatabaseVersionExtended)},
        {"CCT_CustomReadParallelKey", 63, out(CCT_CustomReadParallelKey)},
        {"CCT_CustomReadCustomSepTimes", 54, out(CCT_CustomReadCustomSepTimes)},
        {"CCT_CustomReadCustomSepActuation", 52, out(CCT_CustomReadCustomSepActuation)},
        {"CCT_CustomRequestChallenge", 48, out(CCT_CustomRequestChallenge)},
        {"CCT_CustomReadCountryCode", 35, out(CCT_CustomReadCountryCode)},
        {"CCT_CustomReadOption", 29, out(CCT_CustomReadOption)},
        {"CCT_CustomReadReferenceValues", 26, out(CCT_CustomReadReferenceValues)},
        {"CCT_CustomReadAuxiliaryData", 25, out(CCT_CustomReadAuxiliaryData)},
        {"CCT_CustomReadRestValues", 21, out(CCT_CustomReadRestValues)},
        {"CCT_RequestCommsRevision", 4, out(CCT_RequestCommsRevision)},
        {"CCT_RequestCommsStatus", 2, out(CCT_RequestCommsStatus)},

        {"CCT_ModifyInhibitStatus", 231, block(CCT_ModifyInhibitStatus)},
        {"CCT_ModifyPayoutCapacity", 187, block(CCT_ModifyPayoutCapacity)},
        {"CCT_ModifyPayoutFloat", 175, block(CCT_ModifyPayoutFloat)},
        {"CCT_DispenseHopperCoins", 167, block(CCT_DispenseHopperCoins)},
        {"CCT_ModifyVariableSet", 165, block(CCT_ModifyVariableSet)},
        {"CCT_PumpRNG", 161, block(CCT_PumpRNG)},
        {"CCT_ModifyCountryScalingFactor", 89, block(CCT_ModifyCountryScalingFactor)},
        {"CCT_CustomWriteOption2", 88, block(CCT_CustomWriteOption2)},
        {"CCT_CustomWriteQV7TParameters", 86, block(CCT_CustomWriteQV7TParameters)},
        {"CCT_CustomWriteVirtualDipSwitch", 81, block(CCT_CustomWriteVirtualDipSwitch)},
        {"CCT_CustomWriteK52Parameters", 78, block(CCT_CustomWriteK52Parameters)},
        {"CCT_CustomWriteCoinValues", 76, block(CCT_CustomWriteCoinValues)},
        {"CCT_CustomWriteBaseValues", 74, block(CCT_CustomWriteBaseValues)},
        {"CCT_CustomWriteDatabaseVersionExtended", 70,
         block(CCT_CustomWriteDatabaseVersionExtended)},
        {"CCT_CustomWriteParallelKey", 64, block(CCT_CustomWriteParallelKey)},
        {"CCT_CustomWriteCustomSepTimes", 55, block(CCT_CustomWriteCustomSepTimes)},
        {"CCT_CustomWriteCustomSepActuation", 53, block(CCT_CustomWriteCustomSepActuation)},
        {"CCT_CustomChallengeResponse", 49, block(CCT_CustomChallengeResponse)},
        {"CCT_CustomWriteOption", 28, block(CCT_CustomWriteOption)},
        {"CCT_CustomWriteReferenceValues", 27, block(CCT_CustomWriteReferenceValues)},
        {"CCT_CustomWriteAuxiliaryData", 24, block(CCT_CustomWriteAuxiliaryData)},

        {"CCT_WriteDataBlock", 214, selectorBlock(CCT_WriteDataBlock)},
        {"CCT_ModifySorterPaths", 210, selectorBlock(CCT_ModifySorterPaths)},
        {"CCT_ModifyCoinId", 185, selectorBlock(CCT_ModifyCoinId)},
        {"CCT_UploadWindowData", 183, block(CCT_UploadWindowData)},

        {"CCT_ReadDataBlock", 215, selectorRead(CCT_ReadDataBlock)},
        {"CCT_RequestSorterPaths", 209, selectorRead(CCT_RequestSorterPaths)},
        {"CCT_RequestCoinId", 184, selectorRead(CCT_RequestCoinId)},
        {"CCT_CustomReadChannel", 22,
         [](S s) { return CCT_CustomReadChannel(s, buffer, &length, 7); }},
        {"CCT_CustomReadMeasure", 20,
         [](S s) { return CCT_CustomReadMeasure(s, buffer, &length, 1); }},
        {"CCT_RequestCoinPosition", 212, [](S s) { return CCT_RequestCoinPosition(s, 4, c); }},
        {"CCT_RequestTeachStatus", 201, [](S s) { return CCT_RequestTeachStatus(s, 1, &a, &b); }},
        {"CCT_RequestPayoutHighLowStatus", 217, payout(CCT_RequestPayoutHighLowStatus)},
        {"CCT_RequestPayoutCapacity", 186, payout(CCT_RequestPayoutCapacity)},
        {"CCT_RequestPayoutFloat", 174, payout(CCT_RequestPayoutFloat)},
        {"CCT_CustomResetReadCreditCounter", 79,
         [](S s) { return CCT_CustomResetReadCreditCounter(s, 0, buffer); }},

        {"CCT_ChangeComSpeed", 97,
         [](S s) {
             // `a` is shared and may still hold a byte left by an earlier single-byte read, so it
             // is reset right before the call. The export takes the speed index by pointer.
             a = 0; // stays at 9600 baud
             return CCT_ChangeComSpeed(s, &a);
         }},
        {"CCT_AddressChange", 251, [](S s) { return CCT_AddressChange(s, 2); }},
    };
}

} // namespace serilon_test
