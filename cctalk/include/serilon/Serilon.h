// Serilon: the ccTalk master library.
//
// A caller opens a session on one serial port and one slave address, sends one ccTalk
// command per call, may let the library poll the slave's credit and counters in the
// background, and ends the session. Every function returns 1 for success and 0 for
// failure unless said otherwise; nothing is shown and nothing is logged.
//
// Conventions:
// - `session` is the id (0..7) that CCT_StartSession handed out.
// - Outputs are written only when the command succeeded, except where a comment says so.
// - A `buffer` receives reply data bytes in wire order without a terminating zero and
//   must hold the reply's data length (at most 255 bytes). Where a buffer may be null,
//   only the length is returned, so a caller can ask for the length first.
// - A `length` receives the reply's data length (0..255) and must not be null.
// - Request blocks (`data`, `count`) carry at most 200 bytes; a larger count is refused
//   with 0 and nothing is sent.
// - Standard counters and the serial number are decoded little-endian; maker-specific
//   data are passed through raw, in wire order.
#pragma once

#include <cstdint>

#define SERILON_EXPORT __attribute__((visibility("default")))

extern "C" {

// ---- Sessions -------------------------------------------------------------------------
// Baud index: 0 9600, 1 19200, 2 38400, 3 57600, 4 115200.

// Takes the lowest free of 8 slots and opens "\\.\COM<portIndex + 1>". `session` receives
// the slot, or 0xFF when none was free (result 0). A start whose port cannot be opened
// returns 0 and keeps its slot until CCT_EndSession.
SERILON_EXPORT int CCT_StartSession(std::uint8_t portIndex, std::uint8_t baudIndex,
                                    std::uint8_t retries, std::uint8_t* session,
                                    std::uint8_t address);
// Stops the session's polling, closes its port and frees its slot; 0 for a free slot.
SERILON_EXPORT int CCT_EndSession(std::uint8_t session);
// Attempts per command (0 and 1 both make one attempt).
SERILON_EXPORT int CCT_ChangeRetries(std::uint8_t session, std::uint8_t retries);
// With a nonzero `wait`, a command whose last attempt got no whole reply in time goes on
// waiting for it, without sending the request again, as long as `wait` more attempts would have
// waited for their replies (each: the request's time on the line, the echo's wait and the reply
// time-out); a valid reply that comes then is the command's answer, as it would have been one
// of those attempts'. For a caller that repeats a request itself only after looking at which
// slave is on the line: a late answer comes from the slave that received the request, whereas a
// repeat would reach whatever is on the line by then. Such a caller gives an attempt as many
// waits as the library would have had attempts left after it, so that any reply the library's
// own repeats would have taken still answers. 0 (as a session starts): the command fails at
// once. Takes no lock, like CCT_ChangeRetries.
SERILON_EXPORT int CCT_ChangeLateReplyWait(std::uint8_t session, std::uint8_t wait);
// The version septet of the libSerilon.so beside this library: product major, minor,
// release and build number from "ProductVersion", day, month and year from "FileVersion".
// All outputs are 0 when that file carries no version block. Null outputs are skipped.
SERILON_EXPORT void CCT_GetCurrentDllInfo(std::uint8_t* productMajor, std::uint8_t* productMinor,
                                          std::uint8_t* productRelease, std::uint8_t* buildNumber,
                                          std::uint8_t* day, std::uint8_t* month,
                                          std::int32_t* year);

// ---- Background polling ---------------------------------------------------------------
// One thread per session reads the buffered credit (229) and the reject (194), fraud (193),
// accept (225) and insertion (226) counters, then pauses `pollInterval` ms.

// 0 when polling runs already (the interval is still taken over) or the slot is free.
SERILON_EXPORT int CCT_StartPolling(std::uint8_t session, std::uint32_t pollInterval);
SERILON_EXPORT int CCT_StopPolling(std::uint8_t session);
// 11 bytes: the event counter and five pairs of result bytes. 0 until a poll has read them.
SERILON_EXPORT int CCT_GetAcquiredCreditBuffer(std::uint8_t session, std::uint8_t* buffer);
// 0 until polling has read each of the four counters at least once.
SERILON_EXPORT int CCT_GetAcquiredCounters(std::uint8_t session, std::uint32_t* reject,
                                           std::uint32_t* fraud, std::uint32_t* accept,
                                           std::uint32_t* insertion);

// ---- No data; any accepted reply is success -------------------------------------------
SERILON_EXPORT int CCT_FactorySetupandTest(std::uint8_t session);      // 255
SERILON_EXPORT int CCT_SimplePoll(std::uint8_t session);               // 254
SERILON_EXPORT int CCT_CountersToEEPROM(std::uint8_t session);         // 198
SERILON_EXPORT int CCT_EmergencyStop(std::uint8_t session);            // 172
SERILON_EXPORT int CCT_CustomResetFlashCounters(std::uint8_t session); // 56
SERILON_EXPORT int CCT_CustomEnterTestMode(std::uint8_t session);      // 45
SERILON_EXPORT int CCT_CustomBlockCcTalkFull(std::uint8_t session);    // 33
SERILON_EXPORT int CCT_CustomBlockCcTalkItaly(std::uint8_t session);   // 30
SERILON_EXPORT int CCT_CustomEraseEEPROM(std::uint8_t session);        // 23, waits 10 s
SERILON_EXPORT int CCT_ClearCommsStatus(std::uint8_t session);         // 3
SERILON_EXPORT int CCT_ResetDevice(std::uint8_t session);              // 1

// ---- Write one to four bytes -----------------------------------------------------------
SERILON_EXPORT int CCT_TestSolenoids(std::uint8_t session, std::uint8_t value);               // 240
SERILON_EXPORT int CCT_TestOutputLines(std::uint8_t session, std::uint8_t value);             // 238
SERILON_EXPORT int CCT_LatchOutputs(std::uint8_t session, std::uint8_t value);                // 233
SERILON_EXPORT int CCT_ModifyMasterInhibitStatus(std::uint8_t session, std::uint8_t value);   // 228
SERILON_EXPORT int CCT_ModifySorterOverrideStatus(std::uint8_t session, std::uint8_t value);  // 222
SERILON_EXPORT int CCT_TeachModeControl(std::uint8_t session, std::uint8_t value);            // 202
SERILON_EXPORT int CCT_ModifyDefaultSorterPath(std::uint8_t session, std::uint8_t value);     // 189
SERILON_EXPORT int CCT_EnableHopper(std::uint8_t session, std::uint8_t value);                // 164
SERILON_EXPORT int CCT_CustomWriteDeckOpenCredit(std::uint8_t session, std::uint8_t value);   // 90
SERILON_EXPORT int CCT_CustomModifyEnableCoin(std::uint8_t session, std::uint8_t value);      // 84
SERILON_EXPORT int CCT_CustomWriteChannelType(std::uint8_t session, std::uint8_t value);      // 72
SERILON_EXPORT int CCT_CustomWriteJamTime(std::uint8_t session, std::uint8_t value);          // 68
SERILON_EXPORT int CCT_CustomWriteWatchDog(std::uint8_t session, std::uint8_t value);         // 66
SERILON_EXPORT int CCT_CustomWriteParallelTime(std::uint8_t session, std::uint8_t value);     // 46
SERILON_EXPORT int CCT_CustomModifyDatabaseVersion(std::uint8_t session, std::uint8_t value); // 39
SERILON_EXPORT int CCT_CustomModifyPollingPriority(std::uint8_t session, std::uint8_t value); // 38
// 96; the reply is awaited 5000 ms when `mode` is 1, else 1000 ms.
SERILON_EXPORT int CCT_CustomNormalizzazione(std::uint8_t session, std::uint8_t mode);
// 42; sends `value` AND 3.
SERILON_EXPORT int CCT_CustomLEDStatus(std::uint8_t session, std::uint8_t value);
// 41; sends 1 for any nonzero `flag`, else 0.
SERILON_EXPORT int CCT_CustomMaxCurrentSupply(std::uint8_t session, std::uint8_t flag);
SERILON_EXPORT int CCT_CustomForceOutputs(std::uint8_t session, std::uint8_t first,
                                          std::uint8_t second); // 43
SERILON_EXPORT int CCT_CustomWriteFishData(std::uint8_t session, std::uint8_t first,
                                           std::uint8_t second); // 36
// 32; sends the two bytes at `code` in order.
SERILON_EXPORT int CCT_CustomWriteCountryCode(std::uint8_t session, const std::uint8_t* code);
// 31; `first` must be 0 or 1; sends `first`, then 1 when `second` is 0, else 0.
SERILON_EXPORT int CCT_CustomWriteCRCCoding(std::uint8_t session, std::uint8_t first,
                                            std::uint8_t second);
// 219 and 218; the PIN is sent least significant byte first.
SERILON_EXPORT int CCT_EnterNewPinNumber(std::uint8_t session, std::uint32_t pin);
SERILON_EXPORT int CCT_EnterPinNumber(std::uint8_t session, std::uint32_t pin);

// ---- Read fixed fields -----------------------------------------------------------------
// The first reply data byte.
SERILON_EXPORT int CCT_RequestStatus(std::uint8_t session, std::uint8_t* value);          // 248
SERILON_EXPORT int CCT_RequestDatabaseVersion(std::uint8_t session, std::uint8_t* value); // 243
SERILON_EXPORT int CCT_ReadOptoStates(std::uint8_t session, std::uint8_t* value);         // 236
SERILON_EXPORT int CCT_RequestSorterOverrideStatus(std::uint8_t session,
                                                   std::uint8_t* value);                    // 221
SERILON_EXPORT int CCT_RequestOptionFlag(std::uint8_t session, std::uint8_t* value);        // 213
SERILON_EXPORT int CCT_RequestDefaultSorterPath(std::uint8_t session, std::uint8_t* value); // 188
SERILON_EXPORT int CCT_RequestAddressMode(std::uint8_t session, std::uint8_t* value);       // 169
SERILON_EXPORT int CCT_CustomReadDeckOpenCredit(std::uint8_t session, std::uint8_t* value); // 91
SERILON_EXPORT int CCT_CustomRequestEnableCoin(std::uint8_t session, std::uint8_t* value);  // 83
SERILON_EXPORT int CCT_CustomReadChannelType(std::uint8_t session, std::uint8_t* value);    // 71
SERILON_EXPORT int CCT_CustomReadJamTime(std::uint8_t session, std::uint8_t* value);        // 67
SERILON_EXPORT int CCT_CustomReadWatchDog(std::uint8_t session, std::uint8_t* value);       // 65
SERILON_EXPORT int CCT_CustomReadFirstCfgBlock(std::uint8_t session, std::uint8_t* value);  // 51
SERILON_EXPORT int CCT_CustomReadTemperature(std::uint8_t session, std::uint8_t* value);    // 50
SERILON_EXPORT int CCT_CustomReadParallelTime(std::uint8_t session, std::uint8_t* value);   // 47
SERILON_EXPORT int CCT_CustomReadInputs(std::uint8_t session, std::uint8_t* value);         // 44
// 227; bit 0 of the first reply byte.
SERILON_EXPORT int CCT_RequestMasterInhibitStatus(std::uint8_t session, std::uint8_t* value);
// 196 and 195; the two bytes of the date code, low byte first.
SERILON_EXPORT int CCT_RequestCreationDate(std::uint8_t session, std::uint8_t* date);
SERILON_EXPORT int CCT_RequestLastModificationDate(std::uint8_t session, std::uint8_t* date);
// 37; the first and second reply bytes.
SERILON_EXPORT int CCT_CustomRequestFishData(std::uint8_t session, std::uint8_t* first,
                                             std::uint8_t* second);
// 249; `length` receives the reply's data length; `buffer` (2 bytes, may be null) d0, d1.
SERILON_EXPORT int CCT_RequestPollingPriority(std::uint8_t session, std::uint8_t* buffer,
                                              std::uint32_t* length);
// 242; d0 + 256 d1 + 65536 d2, plus d3 << 24 when the reply has four data bytes.
SERILON_EXPORT int CCT_RequestSerialNumber(std::uint8_t session, std::uint32_t* serial);
// 34; `first` = d0 (0 or 1), `second` = 1 when d1 is 0 and 0 when d1 is 1. Any other value
// gives 0; an output written before the bad value was found stays written.
SERILON_EXPORT int CCT_CustomReadCRCCoding(std::uint8_t session, std::uint8_t* first,
                                           std::uint8_t* second);

// ---- Three-byte counters, least significant byte first --------------------------------
SERILON_EXPORT int CCT_RequestInsertionCounter(std::uint8_t session, std::uint32_t* counter); // 226
SERILON_EXPORT int CCT_RequestAcceptCounter(std::uint8_t session, std::uint32_t* counter);    // 225
SERILON_EXPORT int CCT_RequestRejectCounter(std::uint8_t session, std::uint32_t* counter);    // 194
SERILON_EXPORT int CCT_RequestFraudCounter(std::uint8_t session, std::uint32_t* counter);     // 193

// ---- Variable-length reads (`buffer` may be null) -------------------------------------
SERILON_EXPORT int CCT_RequestVariableSet(std::uint8_t session, std::uint8_t* buffer,
                                          std::uint32_t* length); // 247
SERILON_EXPORT int CCT_RequestManufaturerID(std::uint8_t session, std::uint8_t* buffer,
                                            std::uint32_t* length); // 246
SERILON_EXPORT int CCT_RequestEquipmentCatID(std::uint8_t session, std::uint8_t* buffer,
                                             std::uint32_t* length); // 245
SERILON_EXPORT int CCT_RequestProductCode(std::uint8_t session, std::uint8_t* buffer,
                                          std::uint32_t* length); // 244
SERILON_EXPORT int CCT_RequestSoftwareRevision(std::uint8_t session, std::uint8_t* buffer,
                                               std::uint32_t* length); // 241
SERILON_EXPORT int CCT_ReadInputLines(std::uint8_t session, std::uint8_t* buffer,
                                      std::uint32_t* length); // 237
SERILON_EXPORT int CCT_PerformSelfCheck(std::uint8_t session, std::uint8_t* buffer,
                                        std::uint32_t* length); // 232
SERILON_EXPORT int CCT_RequestInhibitStatus(std::uint8_t session, std::uint8_t* buffer,
                                            std::uint32_t* length); // 230
SERILON_EXPORT int CCT_ReadBufferedCredit(std::uint8_t session, std::uint8_t* buffer,
                                          std::uint32_t* length); // 229
SERILON_EXPORT int CCT_RequestDataStorage(std::uint8_t session, std::uint8_t* buffer,
                                          std::uint32_t* length); // 216
SERILON_EXPORT int CCT_RequestROMChecksum(std::uint8_t session, std::uint8_t* buffer,
                                          std::uint32_t* length); // 197
SERILON_EXPORT int CCT_RequestBuildCode(std::uint8_t session, std::uint8_t* buffer,
                                        std::uint32_t* length); // 192
SERILON_EXPORT int CCT_RequestHopperCoin(std::uint8_t session, std::uint8_t* buffer,
                                         std::uint32_t* length); // 171
SERILON_EXPORT int CCT_RequestBaseYear(std::uint8_t session, std::uint8_t* buffer,
                                       std::uint32_t* length); // 170
SERILON_EXPORT int CCT_RequestDispenseCount(std::uint8_t session, std::uint8_t* buffer,
                                            std::uint32_t* length); // 168
SERILON_EXPORT int CCT_RequestHopperStatus(std::uint8_t session, std::uint8_t* buffer,
                                           std::uint32_t* length); // 166
SERILON_EXPORT int CCT_TestHopper(std::uint8_t session, std::uint8_t* buffer,
                                  std::uint32_t* length); // 163
SERILON_EXPORT int CCT_RequestCipherKey(std::uint8_t session, std::uint8_t* buffer,
                                        std::uint32_t* length); // 160
SERILON_EXPORT int CCT_RequestCountryScalingFactor(std::uint8_t session, std::uint8_t* buffer,
                                                   std::uint32_t* length); // 156
SERILON_EXPORT int CCT_CustomReadOption2(std::uint8_t session, std::uint8_t* buffer,
                                         std::uint32_t* length); // 87
SERILON_EXPORT int CCT_CustomReadQV7TParameters(std::uint8_t session, std::uint8_t* buffer,
                                                std::uint32_t* length); // 85
SERILON_EXPORT int CCT_CustomRequestFirmwareRevision(std::uint8_t session, std::uint8_t* buffer,
                                                     std::uint32_t* length); // 82
SERILON_EXPORT int CCT_CustomReadVirtualDipSwitch(std::uint8_t session, std::uint8_t* buffer,
                                                  std::uint32_t* length); // 80
SERILON_EXPORT int CCT_CustomReadK52Parameters(std::uint8_t session, std::uint8_t* buffer,
                                               std::uint32_t* length); // 77
SERILON_EXPORT int CCT_CustomReadCoinValues(std::uint8_t session, std::uint8_t* buffer,
                                            std::uint32_t* length); // 75
SERILON_EXPORT int CCT_CustomReadBaseValues(std::uint8_t session, std::uint8_t* buffer,
                                            std::uint32_t* length); // 73
SERILON_EXPORT int CCT_CustomReadDatabaseVersionExtended(std::uint8_t session, std::uint8_t* buffer,
                                                         std::uint32_t* length); // 69
SERILON_EXPORT int CCT_CustomReadParallelKey(std::uint8_t session, std::uint8_t* buffer,
                                             std::uint32_t* length); // 63
SERILON_EXPORT int CCT_CustomReadCustomSepTimes(std::uint8_t session, std::uint8_t* buffer,
                                                std::uint32_t* length); // 54
SERILON_EXPORT int CCT_CustomReadCustomSepActuation(std::uint8_t session, std::uint8_t* buffer,
                                                    std::uint32_t* length); // 52
SERILON_EXPORT int CCT_CustomRequestChallenge(std::uint8_t session, std::uint8_t* buffer,
                                              std::uint32_t* length); // 48
SERILON_EXPORT int CCT_CustomReadCountryCode(std::uint8_t session, std::uint8_t* buffer,
                                             std::uint32_t* length); // 35
SERILON_EXPORT int CCT_CustomReadOption(std::uint8_t session, std::uint8_t* buffer,
                                        std::uint32_t* length); // 29
SERILON_EXPORT int CCT_CustomReadReferenceValues(std::uint8_t session, std::uint8_t* buffer,
                                                 std::uint32_t* length); // 26
SERILON_EXPORT int CCT_CustomReadAuxiliaryData(std::uint8_t session, std::uint8_t* buffer,
                                               std::uint32_t* length); // 25
SERILON_EXPORT int CCT_CustomReadRestValues(std::uint8_t session, std::uint8_t* buffer,
                                            std::uint32_t* length); // 21
SERILON_EXPORT int CCT_RequestCommsRevision(std::uint8_t session, std::uint8_t* buffer,
                                            std::uint32_t* length); // 4
SERILON_EXPORT int CCT_RequestCommsStatus(std::uint8_t session, std::uint8_t* buffer,
                                          std::uint32_t* length); // 2

// ---- Block writes: `count` bytes of `data` (at most 200) ------------------------------
SERILON_EXPORT int CCT_ModifyInhibitStatus(std::uint8_t session, const std::uint8_t* data,
                                           std::uint32_t count); // 231
SERILON_EXPORT int CCT_ModifyPayoutCapacity(std::uint8_t session, const std::uint8_t* data,
                                            std::uint32_t count); // 187
SERILON_EXPORT int CCT_ModifyPayoutFloat(std::uint8_t session, const std::uint8_t* data,
                                         std::uint32_t count); // 175
SERILON_EXPORT int CCT_DispenseHopperCoins(std::uint8_t session, const std::uint8_t* data,
                                           std::uint32_t count); // 167
SERILON_EXPORT int CCT_ModifyVariableSet(std::uint8_t session, const std::uint8_t* data,
                                         std::uint32_t count); // 165
SERILON_EXPORT int CCT_PumpRNG(std::uint8_t session, const std::uint8_t* data,
                               std::uint32_t count); // 161
SERILON_EXPORT int CCT_ModifyCountryScalingFactor(std::uint8_t session, const std::uint8_t* data,
                                                  std::uint32_t count); // 89
SERILON_EXPORT int CCT_CustomWriteOption2(std::uint8_t session, const std::uint8_t* data,
                                          std::uint32_t count); // 88
SERILON_EXPORT int CCT_CustomWriteQV7TParameters(std::uint8_t session, const std::uint8_t* data,
                                                 std::uint32_t count); // 86
SERILON_EXPORT int CCT_CustomWriteVirtualDipSwitch(std::uint8_t session, const std::uint8_t* data,
                                                   std::uint32_t count); // 81
SERILON_EXPORT int CCT_CustomWriteK52Parameters(std::uint8_t session, const std::uint8_t* data,
                                                std::uint32_t count); // 78
SERILON_EXPORT int CCT_CustomWriteCoinValues(std::uint8_t session, const std::uint8_t* data,
                                             std::uint32_t count); // 76
SERILON_EXPORT int CCT_CustomWriteBaseValues(std::uint8_t session, const std::uint8_t* data,
                                             std::uint32_t count); // 74
SERILON_EXPORT int CCT_CustomWriteDatabaseVersionExtended(std::uint8_t session,
                                                          const std::uint8_t* data,
                                                          std::uint32_t count); // 70
SERILON_EXPORT int CCT_CustomWriteParallelKey(std::uint8_t session, const std::uint8_t* data,
                                              std::uint32_t count); // 64
SERILON_EXPORT int CCT_CustomWriteCustomSepTimes(std::uint8_t session, const std::uint8_t* data,
                                                 std::uint32_t count); // 55
SERILON_EXPORT int CCT_CustomWriteCustomSepActuation(std::uint8_t session, const std::uint8_t* data,
                                                     std::uint32_t count); // 53
SERILON_EXPORT int CCT_CustomChallengeResponse(std::uint8_t session, const std::uint8_t* data,
                                               std::uint32_t count); // 49
SERILON_EXPORT int CCT_CustomWriteOption(std::uint8_t session, const std::uint8_t* data,
                                         std::uint32_t count); // 28
SERILON_EXPORT int CCT_CustomWriteReferenceValues(std::uint8_t session, const std::uint8_t* data,
                                                  std::uint32_t count); // 27
SERILON_EXPORT int CCT_CustomWriteAuxiliaryData(std::uint8_t session, const std::uint8_t* data,
                                                std::uint32_t count); // 24

// ---- Selector and block write ---------------------------------------------------------
// 214; sends `selector` and `count` bytes; a `count` of 199 or more is refused.
SERILON_EXPORT int CCT_WriteDataBlock(std::uint8_t session, std::uint8_t selector,
                                      const std::uint8_t* data, std::uint32_t count);
// 210 and 185; sends `selector` and `count` bytes; a `count` above 199 is refused.
SERILON_EXPORT int CCT_ModifySorterPaths(std::uint8_t session, std::uint8_t selector,
                                         const std::uint8_t* data, std::uint32_t count);
SERILON_EXPORT int CCT_ModifyCoinId(std::uint8_t session, std::uint8_t selector,
                                    const std::uint8_t* data, std::uint32_t count);
// 183; sends the byte 0 and `count` bytes; a `count` above 199 is refused.
SERILON_EXPORT int CCT_UploadWindowData(std::uint8_t session, const std::uint8_t* data,
                                        std::uint32_t count);

// ---- Selector and read (`buffer` may be null unless said otherwise) -------------------
SERILON_EXPORT int CCT_ReadDataBlock(std::uint8_t session, std::uint8_t selector,
                                     std::uint8_t* buffer, std::uint32_t* length); // 215
SERILON_EXPORT int CCT_RequestSorterPaths(std::uint8_t session, std::uint8_t selector,
                                          std::uint8_t* buffer, std::uint32_t* length); // 209
SERILON_EXPORT int CCT_RequestCoinId(std::uint8_t session, std::uint8_t selector,
                                     std::uint8_t* buffer, std::uint32_t* length); // 184
// 22; sends `selector`.
SERILON_EXPORT int CCT_CustomReadChannel(std::uint8_t session, std::uint8_t* buffer,
                                         std::uint32_t* length, std::uint8_t selector);
// 20; sends 1 for any nonzero `flag`, else 0.
SERILON_EXPORT int CCT_CustomReadMeasure(std::uint8_t session, std::uint8_t* buffer,
                                         std::uint32_t* length, std::uint8_t flag);
// 212; `value` (2 bytes) receives d0, d1.
SERILON_EXPORT int CCT_RequestCoinPosition(std::uint8_t session, std::uint8_t selector,
                                           std::uint8_t* value);
// 201; `mode` 0 or 1. `first` = d0, `second` = d1; the result is 1 only when d1 >= 252, but
// both outputs are written whenever a reply came.
SERILON_EXPORT int CCT_RequestTeachStatus(std::uint8_t session, std::uint8_t mode,
                                          std::uint8_t* first, std::uint8_t* second);
// 217, 186 and 174. On entry `*length` is the number of request bytes (0 or 1), the request
// byte being buffer[0]; on success it receives the reply's data length and `buffer` (not
// null) the data.
SERILON_EXPORT int CCT_RequestPayoutHighLowStatus(std::uint8_t session, std::uint8_t* buffer,
                                                  std::uint32_t* length);
SERILON_EXPORT int CCT_RequestPayoutCapacity(std::uint8_t session, std::uint8_t* buffer,
                                             std::uint32_t* length);
SERILON_EXPORT int CCT_RequestPayoutFloat(std::uint8_t session, std::uint8_t* buffer,
                                          std::uint32_t* length);
// 79; `mode` 0 or 255. With 0 the reply data go to `buffer`, which must hold 255 bytes.
SERILON_EXPORT int CCT_CustomResetReadCreditCounter(std::uint8_t session, std::uint8_t mode,
                                                    std::uint8_t* buffer);

// ---- Link commands ---------------------------------------------------------------------
// 97; asks the slave to change to the speed of `*baudIndex` (0..4) and reopens the port at
// that speed. When the reopen fails `*baudIndex` becomes 0 and the session's port stays
// closed until the session ends.
SERILON_EXPORT int CCT_ChangeComSpeed(std::uint8_t session, std::uint8_t* baudIndex);
// 251; on success every later frame of the session goes to `newAddress`.
SERILON_EXPORT int CCT_AddressChange(std::uint8_t session, std::uint8_t newAddress);

} // extern "C"

// These two keep C++ linkage: callers bind them by their decorated names
// (_Z28CCT_BeginConfigurationOnSCI2h and _Z27CCT_StopConfigurationOnSCI2h).
SERILON_EXPORT int CCT_BeginConfigurationOnSCI2(std::uint8_t session); // 40
SERILON_EXPORT int CCT_StopConfigurationOnSCI2(std::uint8_t session);  // 62
