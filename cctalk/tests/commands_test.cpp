// Every command export, family by family: the arguments it takes to the request bytes the
// slave receives, and the reply bytes the slave gives to the outputs and the result.
#include "serilon_fixture.h"

#include <functional>
#include <numeric>
#include <optional>
#include <string>

namespace serilon_test {
namespace {

using Call = std::function<int(std::uint8_t session)>;

// Joins the values as decimal text with commas, e.g. {52, 18, 238} gives "52,18,238"; an empty
// list gives "". Outputs are compared as these strings.
std::string Out(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) {
        s += (s.empty() ? "" : ",") + std::to_string(v);
    }
    return s;
}

// Returns n bytes counting up from `first`, wrapping at 256 because the elements are bytes.
// Count(3, 10) is {10, 11, 12}, and Count(255, 3) ends at (3 + 254) mod 256 = 1.
Bytes Count(std::size_t n, std::uint8_t first = 1) {
    Bytes b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

using Commands = SerilonSession;

// ---- requests ---------------------------------------------------------------------------

using NoDataFn = int (*)(std::uint8_t);
// One command with no arguments and the header it must send.
struct NoDataRow {
    const char* name;
    NoDataFn fn;
    std::uint8_t header;
};
// The same commands and headers as the no-argument group in AllCommands.
const NoDataRow kNoData[] = {
    {"CCT_FactorySetupandTest", CCT_FactorySetupandTest, 255},
    {"CCT_SimplePoll", CCT_SimplePoll, 254},
    {"CCT_CountersToEEPROM", CCT_CountersToEEPROM, 198},
    {"CCT_EmergencyStop", CCT_EmergencyStop, 172},
    {"CCT_StopConfigurationOnSCI2", CCT_StopConfigurationOnSCI2, 62},
    {"CCT_CustomResetFlashCounters", CCT_CustomResetFlashCounters, 56},
    {"CCT_CustomEnterTestMode", CCT_CustomEnterTestMode, 45},
    {"CCT_BeginConfigurationOnSCI2", CCT_BeginConfigurationOnSCI2, 40},
    {"CCT_CustomBlockCcTalkFull", CCT_CustomBlockCcTalkFull, 33},
    {"CCT_CustomBlockCcTalkItaly", CCT_CustomBlockCcTalkItaly, 30},
    {"CCT_CustomEraseEEPROM", CCT_CustomEraseEEPROM, 23},
    {"CCT_ClearCommsStatus", CCT_ClearCommsStatus, 3},
    {"CCT_ResetDevice", CCT_ResetDevice, 1},
};

// For each command the request must carry no data (one request, empty data). An acknowledge
// carrying three data bytes must still give 1.
TEST_F(Commands, NoDataCommandsSendTheirHeaderAloneAndTakeAnyReply) {
    for (const auto& row : kNoData) {
        // Cleared per row, so SentData sees only this command's request.
        Slave().ClearRequests();
        // Any accepted reply counts; data in it are ignored.
        Slave().Script(row.header, {Reply::Ack({1, 2, 3})});
        EXPECT_EQ(1, row.fn(session_)) << row.name;
        EXPECT_EQ((std::vector<Bytes>{{}}), SentData(row.header)) << row.name;
    }
}

using ByteFn = int (*)(std::uint8_t, std::uint8_t);
// One single-byte write and its header.
struct ByteRow {
    const char* name;
    ByteFn fn;
    std::uint8_t header;
};
// Writes that send their argument byte unchanged. LED status and max current supply are left out
// because they send a mapped value.
const ByteRow kByteWrites[] = {
    {"CCT_TestSolenoids", CCT_TestSolenoids, 240},
    {"CCT_TestOutputLines", CCT_TestOutputLines, 238},
    {"CCT_LatchOutputs", CCT_LatchOutputs, 233},
    {"CCT_ModifyMasterInhibitStatus", CCT_ModifyMasterInhibitStatus, 228},
    {"CCT_ModifySorterOverrideStatus", CCT_ModifySorterOverrideStatus, 222},
    {"CCT_TeachModeControl", CCT_TeachModeControl, 202},
    {"CCT_ModifyDefaultSorterPath", CCT_ModifyDefaultSorterPath, 189},
    {"CCT_EnableHopper", CCT_EnableHopper, 164},
    {"CCT_CustomWriteDeckOpenCredit", CCT_CustomWriteDeckOpenCredit, 90},
    {"CCT_CustomModifyEnableCoin", CCT_CustomModifyEnableCoin, 84},
    {"CCT_CustomWriteChannelType", CCT_CustomWriteChannelType, 72},
    {"CCT_CustomWriteJamTime", CCT_CustomWriteJamTime, 68},
    {"CCT_CustomWriteWatchDog", CCT_CustomWriteWatchDog, 66},
    {"CCT_CustomWriteParallelTime", CCT_CustomWriteParallelTime, 46},
    {"CCT_CustomModifyDatabaseVersion", CCT_CustomModifyDatabaseVersion, 39},
    {"CCT_CustomModifyPollingPriority", CCT_CustomModifyPollingPriority, 38},
    {"CCT_CustomNormalizzazione", CCT_CustomNormalizzazione, 96},
};

// `sent` is the exact request data expected for one call of `call`.
struct WriteRow {
    const char* name;
    std::uint8_t header;
    Call call;
    Bytes sent;
};

// Every write is checked against the exact request data it produces.
TEST_F(Commands, WriteCommandsSendTheirBytes) {
    // Two characters, matching the two bytes the country-code write sends.
    const std::uint8_t country[] = {'I', 'T'};
    // Bytes 1..200. At 200 bytes this is the largest block ModifyInhibitStatus accepts; 201 is
    // refused in the refusal test.
    const Bytes block = Count(200);
    // Bytes 10..207. With the selector in front, the request is 199 bytes; a 199-byte data block
    // is refused.
    const Bytes dataBlock = Count(198, 10);
    // Some rows fix a mapping rather than a copy. LED status 7 sends 3 and 0xFE sends 2. Max
    // current 5 sends 1 and 0 sends 0. The CRC coding second flag is sent inverted, with any
    // nonzero value as 1: (1, 7) sends {1, 0}. PIN numbers go least significant byte first:
    // 0xA0B0C0D0 sends D0, C0, B0, A0.
    std::vector<WriteRow> rows = {
        {"CCT_CustomLEDStatus 7", 42, [](auto s) { return CCT_CustomLEDStatus(s, 7); }, {3}},
        {"CCT_CustomLEDStatus 0xFE", 42, [](auto s) { return CCT_CustomLEDStatus(s, 0xFE); }, {2}},
        {"CCT_CustomMaxCurrentSupply 5",
         41,
         [](auto s) { return CCT_CustomMaxCurrentSupply(s, 5); },
         {1}},
        {"CCT_CustomMaxCurrentSupply 0",
         41,
         [](auto s) { return CCT_CustomMaxCurrentSupply(s, 0); },
         {0}},
        {"CCT_CustomForceOutputs",
         43,
         [](auto s) { return CCT_CustomForceOutputs(s, 1, 2); },
         {1, 2}},
        {"CCT_CustomWriteFishData",
         36,
         [](auto s) { return CCT_CustomWriteFishData(s, 9, 8); },
         {9, 8}},
        {"CCT_CustomWriteCountryCode",
         32,
         [&](auto s) { return CCT_CustomWriteCountryCode(s, country); },
         {'I', 'T'}},
        {"CCT_CustomWriteCRCCoding 1 1",
         31,
         [](auto s) { return CCT_CustomWriteCRCCoding(s, 1, 1); },
         {1, 0}},
        {"CCT_CustomWriteCRCCoding 0 0",
         31,
         [](auto s) { return CCT_CustomWriteCRCCoding(s, 0, 0); },
         {0, 1}},
        {"CCT_CustomWriteCRCCoding 1 7",
         31,
         [](auto s) { return CCT_CustomWriteCRCCoding(s, 1, 7); },
         {1, 0}},
        {"CCT_EnterPinNumber",
         218,
         [](auto s) { return CCT_EnterPinNumber(s, 0x04030201); },
         {1, 2, 3, 4}},
        {"CCT_EnterNewPinNumber",
         219,
         [](auto s) { return CCT_EnterNewPinNumber(s, 0xA0B0C0D0); },
         {0xD0, 0xC0, 0xB0, 0xA0}},
        {"CCT_ModifyInhibitStatus 2",
         231,
         [](auto s) {
             // Two mask bytes sent as they are.
             const std::uint8_t mask[] = {0x0F, 0xF0};
             return CCT_ModifyInhibitStatus(s, mask, 2);
         },
         {0x0F, 0xF0}},
        {"CCT_ModifyInhibitStatus 200", 231,
         [&](auto s) { return CCT_ModifyInhibitStatus(s, block.data(), 200); }, block},
        {"CCT_ModifyCountryScalingFactor 0",
         89,
         [](auto s) { return CCT_ModifyCountryScalingFactor(s, nullptr, 0); },
         {}},
        {"CCT_WriteDataBlock 198", 214,
         [&](auto s) { return CCT_WriteDataBlock(s, 7, dataBlock.data(), 198); },
         [&] {
             // Selector 7 comes first, then all 198 data bytes.
             Bytes b{7};
             b.insert(b.end(), dataBlock.begin(), dataBlock.end());
             return b;
         }()},
        {"CCT_ModifySorterPaths 199", 210,
         [&](auto s) { return CCT_ModifySorterPaths(s, 4, block.data(), 199); },
         [&] {
             // Selector 4 plus 199 bytes makes 200 request bytes; 200 data bytes are refused in
             // the refusal test.
             Bytes b{4};
             b.insert(b.end(), block.begin(), block.begin() + 199);
             return b;
         }()},
        {"CCT_ModifyCoinId",
         185,
         [](auto s) {
             // A six-character id after selector 3.
             const std::uint8_t id[] = {'E', 'U', '0', '5', '0', 'A'};
             return CCT_ModifyCoinId(s, 3, id, 6);
         },
         {3, 'E', 'U', '0', '5', '0', 'A'}},
        {"CCT_UploadWindowData",
         183,
         [](auto s) {
             // The window upload sends a leading 0 before the data: {0, 9, 8, 7}.
             const std::uint8_t w[] = {9, 8, 7};
             return CCT_UploadWindowData(s, w, 3);
         },
         {0, 9, 8, 7}},
    };
    // Every single-byte write is called with 0xA5 and must send exactly that byte.
    for (const auto& row : kByteWrites) {
        rows.push_back(
            {row.name, row.header, [fn = row.fn](auto s) { return fn(s, 0xA5); }, {0xA5}});
    }
    // Every block-write member sends its bytes unchanged.
    using BlockFn = int (*)(std::uint8_t, const std::uint8_t*, std::uint32_t);
    // Every block write gets the same three bytes taken from inside `block`: block[5..7] hold 6,
    // 7, 8 because Count(200) starts at 1.
    const std::pair<BlockFn, std::uint8_t> blockWrites[] = {
        {CCT_ModifyInhibitStatus, 231},
        {CCT_ModifyPayoutCapacity, 187},
        {CCT_ModifyPayoutFloat, 175},
        {CCT_DispenseHopperCoins, 167},
        {CCT_ModifyVariableSet, 165},
        {CCT_PumpRNG, 161},
        {CCT_ModifyCountryScalingFactor, 89},
        {CCT_CustomWriteOption2, 88},
        {CCT_CustomWriteQV7TParameters, 86},
        {CCT_CustomWriteVirtualDipSwitch, 81},
        {CCT_CustomWriteK52Parameters, 78},
        {CCT_CustomWriteCoinValues, 76},
        {CCT_CustomWriteBaseValues, 74},
        {CCT_CustomWriteDatabaseVersionExtended, 70},
        {CCT_CustomWriteParallelKey, 64},
        {CCT_CustomWriteCustomSepTimes, 55},
        {CCT_CustomWriteCustomSepActuation, 53},
        {CCT_CustomChallengeResponse, 49},
        {CCT_CustomWriteOption, 28},
        {CCT_CustomWriteReferenceValues, 27},
        {CCT_CustomWriteAuxiliaryData, 24},
    };
    // The rows share the name "block write". The header in the failure message tells them apart.
    for (const auto& [fn, header] : blockWrites) {
        rows.push_back({"block write",
                        header,
                        [fn = fn, &block](auto s) { return fn(s, block.data() + 5, 3); },
                        {6, 7, 8}});
    }

    // Each row gets a fresh request log and a plain acknowledge. It must return 1 and send exactly
    // one request holding `sent`.
    for (const auto& row : rows) {
        Slave().ClearRequests();
        Slave().Script(row.header, {Reply::Ack()});
        // The header is widened to int so the message shows a number, not a character.
        EXPECT_EQ(1, row.call(session_)) << row.name << " (header " << int{row.header} << ")";
        EXPECT_EQ((std::vector<Bytes>{row.sent}), SentData(row.header))
            << row.name << " (header " << int{row.header} << ")";
    }
}

// Each bad argument must make the export return 0 before any request is sent. It must not write
// its outputs and must not keep the session busy.
TEST_F(Commands, RefusedArgumentsSendNothingAndLeaveTheSessionFree) {
    // 201 bytes, one more than any limit tried here: block count 200, data block 198, sorter paths
    // and coin id 199.
    const Bytes big = Count(201);
    // Zeroed so the credit counter row passes a real buffer and only its mode 1 is at fault.
    std::uint8_t buffer[255] = {};
    // Entry length 2 is refused for payout reads; the read test uses only 0 and 1. The final check
    // shows the refusal left it at 2.
    std::uint32_t length = 2;
    // Preset to kUnset so any write by a refused teach, fish or CRC read shows up.
    std::uint8_t a = kUnset, b = kUnset;
    // Index 5 is refused. The final check confirms the value behind the pointer was not rewritten.
    std::uint8_t badSpeed = 5;
    // Every entry is refused for exactly one argument: a count past its limit, a null pointer, or
    // a value out of range, such as teach mode 2, credit counter mode 1 or CRC first flag 2.
    const std::pair<const char*, Call> rows[] = {
        {"block count 201", [&](auto s) { return CCT_ModifyInhibitStatus(s, big.data(), 201); }},
        {"scaling factor 201",
         [&](auto s) { return CCT_ModifyCountryScalingFactor(s, big.data(), 201); }},
        {"block data null", [](auto s) { return CCT_CustomWriteOption(s, nullptr, 2); }},
        {"data block 199", [&](auto s) { return CCT_WriteDataBlock(s, 1, big.data(), 199); }},
        {"sorter paths 200", [&](auto s) { return CCT_ModifySorterPaths(s, 1, big.data(), 200); }},
        {"coin id 200", [&](auto s) { return CCT_ModifyCoinId(s, 1, big.data(), 200); }},
        {"window data 200", [&](auto s) { return CCT_UploadWindowData(s, big.data(), 200); }},
        {"teach mode 2", [&](auto s) { return CCT_RequestTeachStatus(s, 2, &a, &b); }},
        {"credit counter mode 1",
         [&](auto s) { return CCT_CustomResetReadCreditCounter(s, 1, buffer); }},
        {"credit counter read into null",
         [&](auto s) { return CCT_CustomResetReadCreditCounter(s, 0, nullptr); }},
        {"crc coding first 2", [](auto s) { return CCT_CustomWriteCRCCoding(s, 2, 0); }},
        {"payout entry length 2",
         [&](auto s) { return CCT_RequestPayoutFloat(s, buffer, &length); }},
        {"payout null buffer",
         [&](auto s) {
             // Entry length 1 asks for buffer[0] as a request byte, but the buffer is null.
             std::uint32_t one = 1;
             return CCT_RequestPayoutCapacity(s, nullptr, &one);
         }},
        {"speed index 5", [&](auto s) { return CCT_ChangeComSpeed(s, &badSpeed); }},
        {"speed index null", [](auto s) { return CCT_ChangeComSpeed(s, nullptr); }},
        {"null length", [&](auto s) { return CCT_RequestProductCode(s, buffer, nullptr); }},
        {"null status", [](auto s) { return CCT_RequestStatus(s, nullptr); }},
        {"null counter", [](auto s) { return CCT_RequestAcceptCounter(s, nullptr); }},
        {"null serial", [](auto s) { return CCT_RequestSerialNumber(s, nullptr); }},
        {"null date", [](auto s) { return CCT_RequestCreationDate(s, nullptr); }},
        {"null coin position", [](auto s) { return CCT_RequestCoinPosition(s, 1, nullptr); }},
        {"null fish output", [&](auto s) { return CCT_CustomRequestFishData(s, &a, nullptr); }},
        {"null crc output", [&](auto s) { return CCT_CustomReadCRCCoding(s, nullptr, &b); }},
        {"null country code", [](auto s) { return CCT_CustomWriteCountryCode(s, nullptr); }},
    };
    // Every refusal returns 0.
    for (const auto& [name, call] : rows) {
        EXPECT_EQ(0, call(session_)) << name;
    }
    // No refusal reached the slave.
    EXPECT_TRUE(Slave().Requests().empty());
    // Neither the payout read nor the null-length read changed the caller's length.
    EXPECT_EQ(2u, length);
    // The refused teach-status and fish-data reads left `a` unwritten.
    EXPECT_EQ(kUnset, a);
    EXPECT_EQ(5, badSpeed);
    // No refusal kept the session lock: the next command runs at once.
    EXPECT_EQ(1, CCT_SimplePoll(session_));
}

// ---- replies ----------------------------------------------------------------------------

struct ReadRow {
    // Shows up in failure messages.
    const char* name;
    std::uint8_t header;
    Bytes reply;
    std::function<int(std::uint8_t, std::string&)> run; // returns the result, prints outputs
    // The return value the export must give for this reply.
    int result;
    // The text `run` must produce, made with Out or BufferText.
    std::string outputs;
    std::optional<Bytes> sent = std::nullopt; // request data, where the command sends some
};

// For each row: clear the request log, script an acknowledge carrying `reply`, run the export,
// then compare its result and printed outputs. Exactly one request must have been sent with the
// row's header. When `sent` is set, its data must match too.
void RunReadRows(CcTalkSlave& slave, std::uint8_t session, const std::vector<ReadRow>& rows) {
    for (const auto& row : rows) {
        slave.ClearRequests();
        slave.Script(row.header, {Reply::Ack(row.reply)});
        std::string outputs;
        EXPECT_EQ(row.result, row.run(session, outputs))
            << row.name << " (header " << int{row.header} << ")";
        EXPECT_EQ(row.outputs, outputs) << row.name;
        // Holds for rows that expect 0 as well, so a reply with the wrong shape ends the command
        // after one request.
        EXPECT_EQ(1u, slave.RequestCount(row.header)) << row.name;
        if (row.sent) {
            // Only one request was sent after the clear, so it is the first one.
            EXPECT_EQ(*row.sent, slave.Requests().at(0).data) << row.name;
        }
    }
}

using ByteOutFn = int (*)(std::uint8_t, std::uint8_t*);
// Single-byte reads that keep the first reply byte. A reply of 0x5A, 0x11 gives 90; the second
// byte is ignored.
const std::pair<ByteOutFn, std::uint8_t> kFirstByteReads[] = {
    {CCT_RequestStatus, 248},          {CCT_RequestDatabaseVersion, 243},
    {CCT_ReadOptoStates, 236},         {CCT_RequestSorterOverrideStatus, 221},
    {CCT_RequestOptionFlag, 213},      {CCT_RequestDefaultSorterPath, 188},
    {CCT_RequestAddressMode, 169},     {CCT_CustomReadDeckOpenCredit, 91},
    {CCT_CustomRequestEnableCoin, 83}, {CCT_CustomReadChannelType, 71},
    {CCT_CustomReadJamTime, 67},       {CCT_CustomReadWatchDog, 65},
    {CCT_CustomReadFirstCfgBlock, 51}, {CCT_CustomReadTemperature, 50},
    {CCT_CustomReadParallelTime, 47},  {CCT_CustomReadInputs, 44},
};

// Builds a row for a single-byte read. The output starts as kUnset, which prints as 238, so an
// export that does not write shows "238".
ReadRow ByteRead(const char* name, ByteOutFn fn, std::uint8_t header, Bytes reply, int result,
                 std::string outputs) {
    return {name,
            header,
            std::move(reply),
            [fn](std::uint8_t s, std::string& out) {
                std::uint8_t v = kUnset;
                const int r = fn(s, &v);
                out = Out({v});
                return r;
            },
            result,
            std::move(outputs)};
}

// Builds a row for a two-byte read. Both outputs start as kUnset, so the printed pair shows which
// of the two the export wrote.
ReadRow PairRead(const char* name, std::uint8_t header, Bytes reply, int result,
                 std::string outputs, int (*fn)(std::uint8_t, std::uint8_t*, std::uint8_t*)) {
    return {name,
            header,
            std::move(reply),
            [fn](std::uint8_t s, std::string& out) {
                std::uint8_t a = kUnset, b = kUnset;
                const int r = fn(s, &a, &b);
                out = Out({a, b});
                return r;
            },
            result,
            std::move(outputs)};
}

// Builds a row for a 32-bit read. The output starts at kUnset32, so a failed read prints that
// value.
ReadRow NumberRead(const char* name, std::uint8_t header, Bytes reply, int result,
                   std::string outputs, int (*fn)(std::uint8_t, std::uint32_t*)) {
    return {name,
            header,
            std::move(reply),
            [fn](std::uint8_t s, std::string& out) {
                std::uint32_t v = kUnset32;
                const int r = fn(s, &v);
                out = Out({v});
                return r;
            },
            result,
            std::move(outputs)};
}

// Checks fixed-size reads against full replies, short replies and replies with invalid values.
TEST_F(Commands, FixedFieldReadsDecodeTheirReply) {
    std::vector<ReadRow> rows;
    for (const auto& [fn, header] : kFirstByteReads) {
        // Any reply of at least one byte works; 0x5A prints as 90.
        rows.push_back(ByteRead("first byte", fn, header, {0x5A, 0x11}, 1, "90"));
        // A bare acknowledge where a byte was expected is a failure, not data.
        rows.push_back(ByteRead("first byte, bare ack", fn, header, {}, 0, "238"));
    }
    // The output is not the raw byte: 0xFE gives 0.
    rows.push_back(ByteRead("master inhibit", CCT_RequestMasterInhibitStatus, 227, {0xFE}, 1, "0"));
    // 0x03 gives 1.
    rows.push_back(ByteRead("master inhibit", CCT_RequestMasterInhibitStatus, 227, {0x03}, 1, "1"));
    // Date reads write two bytes: reply 0x34, 0x12, 0x99 gives 52, 18, and d[2] stays 238.
    for (auto [fn, header] : {std::pair<ByteOutFn, std::uint8_t>{CCT_RequestCreationDate, 196},
                              {CCT_RequestLastModificationDate, 195}}) {
        rows.push_back({"date",
                        header,
                        {0x34, 0x12, 0x99},
                        [fn = fn](std::uint8_t s, std::string& out) {
                            // A three-byte array, so a write past the two date bytes would show as
                            // a changed d[2].
                            std::uint8_t d[3] = {kUnset, kUnset, kUnset};
                            const int r = fn(s, d);
                            out = Out({d[0], d[1], d[2]});
                            return r;
                        },
                        1,
                        "52,18,238"});
        // A one-byte reply fails and writes neither byte.
        rows.push_back({"date, one byte",
                        header,
                        {0x34},
                        [fn = fn](std::uint8_t s, std::string& out) {
                            std::uint8_t d[2] = {kUnset, kUnset};
                            const int r = fn(s, d);
                            out = Out({d[0], d[1]});
                            return r;
                        },
                        0,
                        "238,238"});
    }
    // Fish data needs two reply bytes. One byte fails and writes neither output.
    rows.push_back(PairRead("fish data", 37, {7, 9}, 1, "7,9", CCT_CustomRequestFishData));
    rows.push_back(PairRead("fish data, short", 37, {7}, 0, "238,238", CCT_CustomRequestFishData));
    // The device keeps the second flag inverted; only 0 and 1 are valid.
    rows.push_back(PairRead("crc coding 1,0", 34, {1, 0}, 1, "1,1", CCT_CustomReadCRCCoding));
    rows.push_back(PairRead("crc coding 0,1", 34, {0, 1}, 1, "0,0", CCT_CustomReadCRCCoding));
    // A first value of 2 fails before anything is written.
    rows.push_back(PairRead("crc coding 2,0", 34, {2, 0}, 0, "238,238", CCT_CustomReadCRCCoding));
    // Values are checked in order. The first, valid flag is already written when the second,
    // invalid one (2) fails, so the output is "1,238".
    rows.push_back(PairRead("crc coding 1,2", 34, {1, 2}, 0, "1,238", CCT_CustomReadCRCCoding));
    rows.push_back(PairRead("crc coding short", 34, {1}, 0, "238,238", CCT_CustomReadCRCCoding));
    // Serial numbers are little-endian. Three bytes 1, 2, 3 give 3·65536 + 2·256 + 1 = 197121.
    rows.push_back(NumberRead("serial, 3 bytes", 242, {1, 2, 3}, 1, Out({3 * 65536 + 2 * 256 + 1}),
                              CCT_RequestSerialNumber));
    // A fourth byte is used as the high byte: 1, 2, 3, 4 gives 0x04030201.
    rows.push_back(NumberRead("serial, 4 bytes", 242, {1, 2, 3, 4}, 1, Out({0x04030201}),
                              CCT_RequestSerialNumber));
    // Two bytes are too few; the output keeps kUnset32.
    rows.push_back(
        NumberRead("serial, 2 bytes", 242, {1, 2}, 0, Out({kUnset32}), CCT_RequestSerialNumber));
    // Both reply bytes are copied, and the length is set to the reply length, 2.
    rows.push_back({"polling priority",
                    249,
                    {2, 20},
                    [](std::uint8_t s, std::string& out) {
                        std::uint8_t b[2] = {kUnset, kUnset};
                        std::uint32_t n = kUnset32;
                        const int r = CCT_RequestPollingPriority(s, b, &n);
                        out = Out({b[0], b[1], n});
                        return r;
                    },
                    1,
                    "2,20,2"});
    // With a null buffer only the length is reported: 3 for a three-byte reply.
    rows.push_back({"polling priority, length only",
                    249,
                    {2, 20, 5},
                    [](std::uint8_t s, std::string& out) {
                        std::uint32_t n = kUnset32;
                        const int r = CCT_RequestPollingPriority(s, nullptr, &n);
                        out = Out({n});
                        return r;
                    },
                    1,
                    "3"});
    // One byte is too few. Neither the buffer nor the length is touched.
    rows.push_back({"polling priority, short",
                    249,
                    {2},
                    [](std::uint8_t s, std::string& out) {
                        std::uint8_t b[2] = {kUnset, kUnset};
                        std::uint32_t n = kUnset32;
                        const int r = CCT_RequestPollingPriority(s, b, &n);
                        out = Out({b[0], b[1], n});
                        return r;
                    },
                    0,
                    Out({kUnset, kUnset, kUnset32})});
    using CounterFn = int (*)(std::uint8_t, std::uint32_t*);
    // Counters are three-byte little-endian: 16, 39, 0 gives 16 + 39·256 = 10000.
    for (auto [fn, header] : {std::pair<CounterFn, std::uint8_t>{CCT_RequestInsertionCounter, 226},
                              {CCT_RequestAcceptCounter, 225},
                              {CCT_RequestRejectCounter, 194},
                              {CCT_RequestFraudCounter, 193}}) {
        rows.push_back(NumberRead("counter", header, {16, 39, 0}, 1, "10000", fn));
        // Unlike the serial number, a fourth byte is ignored: 1, 2, 3, 4 gives 0x030201.
        rows.push_back(
            NumberRead("counter, high byte", header, {1, 2, 3, 4}, 1, Out({0x030201}), fn));
        // Two bytes are too few; the counter keeps kUnset32.
        rows.push_back(NumberRead("counter, short", header, {16, 39}, 0, Out({kUnset32}), fn));
    }
    // All rows share one fixture session and slave.
    RunReadRows(Slave(), session_, rows);
}

using VariableFn = int (*)(std::uint8_t, std::uint8_t*, std::uint32_t*);
// Reads that copy the whole reply and report its length. None sends request data.
const std::pair<VariableFn, std::uint8_t> kVariableReads[] = {
    {CCT_RequestVariableSet, 247},
    {CCT_RequestManufaturerID, 246},
    {CCT_RequestEquipmentCatID, 245},
    {CCT_RequestProductCode, 244},
    {CCT_RequestSoftwareRevision, 241},
    {CCT_ReadInputLines, 237},
    {CCT_PerformSelfCheck, 232},
    {CCT_RequestInhibitStatus, 230},
    {CCT_ReadBufferedCredit, 229},
    {CCT_RequestDataStorage, 216},
    {CCT_RequestROMChecksum, 197},
    {CCT_RequestBuildCode, 192},
    {CCT_RequestHopperCoin, 171},
    {CCT_RequestBaseYear, 170},
    {CCT_RequestDispenseCount, 168},
    {CCT_RequestHopperStatus, 166},
    {CCT_TestHopper, 163},
    {CCT_RequestCipherKey, 160},
    {CCT_RequestCountryScalingFactor, 156},
    {CCT_CustomReadOption2, 87},
    {CCT_CustomReadQV7TParameters, 85},
    {CCT_CustomRequestFirmwareRevision, 82},
    {CCT_CustomReadVirtualDipSwitch, 80},
    {CCT_CustomReadK52Parameters, 77},
    {CCT_CustomReadCoinValues, 75},
    {CCT_CustomReadBaseValues, 73},
    {CCT_CustomReadDatabaseVersionExtended, 69},
    {CCT_CustomReadParallelKey, 63},
    {CCT_CustomReadCustomSepTimes, 54},
    {CCT_CustomReadCustomSepActuation, 52},
    {CCT_CustomRequestChallenge, 48},
    {CCT_CustomReadCountryCode, 35},
    {CCT_CustomReadOption, 29},
    {CCT_CustomReadReferenceValues, 26},
    {CCT_CustomReadAuxiliaryData, 25},
    {CCT_CustomReadRestValues, 21},
    {CCT_RequestCommsRevision, 4},
    {CCT_RequestCommsStatus, 2},
};

// Buffer contents after a read: the reply bytes, then the untouched sentinel.
std::string BufferText(const std::uint8_t* b, std::size_t n) {
    // With n = 4 a three-byte reply prints as "65,66,67,238".
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += (i ? "," : "") + std::to_string(b[i]);
    }
    return s;
}

using BufferCall = std::function<int(std::uint8_t, std::uint8_t*, std::uint32_t*)>;

// A read into a 4-byte buffer (or a null one) and a length; outputs print as
// "b0,b1,b2,b3 n=length". `length` starts as `entryLength`.
ReadRow BufferRead(const char* name, std::uint8_t header, Bytes reply, BufferCall call,
                   std::string outputs, std::optional<Bytes> sent = std::nullopt,
                   bool nullBuffer = false, std::uint32_t entryLength = kUnset32,
                   std::uint8_t firstByte = kUnset) {
    // Builds a row for a read into a 4-byte buffer or a null one. Rows from this helper always
    // expect result 1. `firstByte` presets buffer[0] for exports that read a request byte from it.
    return {name,
            header,
            std::move(reply),
            [=](std::uint8_t s, std::string& out) {
                // Bytes the export does not write stay at their preset values, so the printed text
                // shows exactly what was copied.
                std::uint8_t b[4] = {firstByte, kUnset, kUnset, kUnset};
                std::uint32_t n = entryLength;
                const int r = call(s, nullBuffer ? nullptr : b, &n);
                // With a null buffer only the length is printed.
                out = (nullBuffer ? "" : BufferText(b, 4) + " ") + "n=" + std::to_string(n);
                return r;
            },
            1,
            std::move(outputs),
            std::move(sent)};
}

// A read into a fixed 4-byte output; prints the four bytes.
ReadRow FieldRead(const char* name, std::uint8_t header, Bytes reply,
                  std::function<int(std::uint8_t, std::uint8_t*)> call, int result,
                  std::string outputs, Bytes sent) {
    // Builds a row for a read into a fixed 4-byte output. Bytes the export does not write print as
    // 238.
    return {name,
            header,
            std::move(reply),
            [=](std::uint8_t s, std::string& out) {
                std::uint8_t b[4] = {kUnset, kUnset, kUnset, kUnset};
                const int r = call(s, b);
                out = BufferText(b, 4);
                return r;
            },
            result,
            std::move(outputs),
            std::move(sent)};
}

// Checks reads that report a length and copy the reply into the caller's buffer.
TEST_F(Commands, VariableReadsReturnLengthAndBytes) {
    std::vector<ReadRow> rows;
    for (const auto& [fn, header] : kVariableReads) {
        // Three reply bytes are copied and n becomes 3. The request carries no data.
        rows.push_back(
            BufferRead("bytes", header, {'A', 'B', 'C'}, fn, "65,66,67,238 n=3", Bytes{}));
        // With a null buffer the export still reports the reply length, 5, and copies nothing.
        rows.push_back(
            BufferRead("length only", header, {'A', 'B', 'C', 'D', 'E'}, fn, "n=5", Bytes{}, true));
    }
    // Selector reads send their selector; the request byte of two variants comes last.
    using SelectorFn = int (*)(std::uint8_t, std::uint8_t, std::uint8_t*, std::uint32_t*);
    for (auto [fn, header] : {std::pair<SelectorFn, std::uint8_t>{CCT_ReadDataBlock, 215},
                              {CCT_RequestSorterPaths, 209},
                              {CCT_RequestCoinId, 184}}) {
        // Selector 9 is the whole request data, and the reply bytes 4, 5 are copied.
        const BufferCall call = [fn = fn](auto s, auto b, auto n) { return fn(s, 9, b, n); };
        rows.push_back(
            BufferRead("selector read", header, {4, 5}, call, "4,5,238,238 n=2", Bytes{9}));
        rows.push_back(
            BufferRead("selector read, length only", header, {4, 5}, call, "n=2", Bytes{9}, true));
    }
    // The final argument, 12, is sent unchanged as the only request byte.
    rows.push_back(BufferRead(
        "read channel", 22, {1, 2, 3},
        [](auto s, auto b, auto n) { return CCT_CustomReadChannel(s, b, n, 12); }, "1,2,3,238 n=3",
        Bytes{12}));
    // Argument 0x80 is not sent raw: the request byte is 1.
    rows.push_back(BufferRead(
        "read measure", 20, {7},
        [](auto s, auto b, auto n) { return CCT_CustomReadMeasure(s, b, n, 0x80); },
        "7,238,238,238 n=1", Bytes{1}));
    using PayoutFn = int (*)(std::uint8_t, std::uint8_t*, std::uint32_t*);
    // Payout reads are checked with both entry lengths.
    for (auto [fn, header] :
         {std::pair<PayoutFn, std::uint8_t>{CCT_RequestPayoutHighLowStatus, 217},
          {CCT_RequestPayoutCapacity, 186},
          {CCT_RequestPayoutFloat, 174}}) {
        // On entry the length says whether buffer[0] is a request byte.
        rows.push_back(BufferRead("payout, one request byte", header, {8, 9}, fn, "8,9,238,238 n=2",
                                  Bytes{6}, false, 1, 6));
        // Entry length 0 sends nothing. The preset 6 is still overwritten by the single reply byte
        // 8.
        rows.push_back(BufferRead("payout, no request byte", header, {8}, fn, "8,238,238,238 n=1",
                                  Bytes{}, false, 0, 6));
    }

    // Coin position sends selector 6 and writes two output bytes; the third reply byte is ignored.
    rows.push_back(FieldRead(
        "coin position", 212, {3, 4, 5},
        [](auto s, auto v) { return CCT_RequestCoinPosition(s, 6, v); }, 1, "3,4,238,238",
        Bytes{6}));
    // A one-byte reply fails and writes nothing.
    rows.push_back(FieldRead(
        "coin position, short", 212, {3},
        [](auto s, auto v) { return CCT_RequestCoinPosition(s, 6, v); }, 0, "238,238,238,238",
        Bytes{6}));
    // This export gets a 255-byte buffer of its own. The lambda returns 1 only if mode 0 copied
    // the three reply bytes and left the next byte alone. The 4-byte row buffer is never passed,
    // so it prints as all 238.
    rows.push_back(FieldRead(
        "credit counter read", 79, {1, 2, 3},
        [](auto s, auto) {
            std::uint8_t b[255];
            std::fill(std::begin(b), std::end(b), kUnset);
            const int r = CCT_CustomResetReadCreditCounter(s, 0, b);
            return r == 1 && b[0] == 1 && b[1] == 2 && b[2] == 3 && b[3] == kUnset ? 1 : 0;
        },
        1, "238,238,238,238", Bytes{0}));
    // Mode 255 is sent as {255}. It returns 1 but copies none of the reply into the buffer.
    rows.push_back(FieldRead(
        "credit counter reset copies nothing", 79, {1, 2, 3},
        [](auto s, auto b) { return CCT_CustomResetReadCreditCounter(s, 255, b); }, 1,
        "238,238,238,238", Bytes{255}));
    // Status 255 counts as done: result 1 with both bytes written.
    rows.push_back(PairRead("teach status done", 201, {3, 255}, 1, "3,255",
                            [](std::uint8_t s, std::uint8_t* a, std::uint8_t* b) {
                                return CCT_RequestTeachStatus(s, 1, a, b);
                            }));
    // A status below 252 fails, yet both outputs are written.
    rows.push_back(PairRead("teach status busy", 201, {3, 0}, 0, "3,0",
                            [](std::uint8_t s, std::uint8_t* a, std::uint8_t* b) {
                                return CCT_RequestTeachStatus(s, 0, a, b);
                            }));
    RunReadRows(Slave(), session_, rows);
}

// Asks for the length with a null buffer first, then reads into a buffer of exactly that size plus
// one sentinel byte.
TEST_F(Commands, ProductCodeIsAskedForLengthFirstThenRead) {
    // The model answers 244 with its product code.
    std::uint32_t length = 0;
    ASSERT_EQ(1, CCT_RequestProductCode(session_, nullptr, &length));
    ASSERT_EQ(5u, length);
    // The extra byte keeps kUnset, showing that the export adds no terminating zero.
    std::vector<std::uint8_t> buffer(length + 1, kUnset);
    ASSERT_EQ(1, CCT_RequestProductCode(session_, buffer.data(), &length));
    EXPECT_EQ("QV4HD", std::string(buffer.begin(), buffer.begin() + length));
    EXPECT_EQ(kUnset, buffer[length]); // no terminating zero
}

// With retries set to 1 and a Nak scripted, the read returns 0. The buffer and length keep their
// sentinels.
TEST_F(Commands, FailedReadLeavesOutputsUntouched) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(192, {Reply::Nak()});
    std::uint8_t buffer[4] = {kUnset, kUnset, kUnset, kUnset};
    std::uint32_t length = kUnset32;
    EXPECT_EQ(0, CCT_RequestBuildCode(session_, buffer, &length));
    EXPECT_EQ(kUnset32, length);
    EXPECT_EQ(kUnset, buffer[0]);
}

// A 200-byte write gets a reply with 255 data bytes, and the result is still 1. Then a read of 255
// bytes copies them all: 3, 4, ..., 255, 0, 1 after wrapping.
TEST_F(Commands, LongestRequestAndLongestReplyFitTogether) {
    // A 200-byte request echoed in full, then a reply with 255 data bytes behind it.
    const Bytes block = Count(200);
    // A write succeeds even though the acknowledge carries data.
    Slave().Script(28, {Reply::Ack(Count(255, 0))});
    EXPECT_EQ(1, CCT_CustomWriteOption(session_, block.data(), 200));
    EXPECT_EQ((std::vector<Bytes>{block}), SentData(28));

    Slave().Script(25, {Reply::Ack(Count(255, 3))});
    std::vector<std::uint8_t> buffer(255);
    std::uint32_t length = 0;
    ASSERT_EQ(1, CCT_CustomReadAuxiliaryData(session_, buffer.data(), &length));
    EXPECT_EQ(255u, length);
    EXPECT_EQ(Count(255, 3), buffer);
}

// The slave model keeps written values: the inhibit mask read back and data block 5 match what was
// written.
TEST_F(Commands, ModelRoundTripsThroughWritesAndReads) {
    const std::uint8_t mask[] = {0x3C, 0x01};
    ASSERT_EQ(1, CCT_ModifyInhibitStatus(session_, mask, 2));
    std::uint8_t read[2] = {};
    std::uint32_t n = 0;
    // `n` comes back as the mask length, 2.
    ASSERT_EQ(1, CCT_RequestInhibitStatus(session_, read, &n));
    EXPECT_EQ(2u, n);
    EXPECT_EQ(0x3C, read[0]);
    EXPECT_EQ(0x01, read[1]);

    const std::uint8_t block[] = {1, 2, 3, 4};
    ASSERT_EQ(1, CCT_WriteDataBlock(session_, 5, block, 4));
    std::uint8_t back[4] = {};
    // The same `n` is reused; the read sets it to the block length, 4.
    ASSERT_EQ(1, CCT_ReadDataBlock(session_, 5, back, &n));
    EXPECT_EQ(4u, n);
    EXPECT_TRUE(std::equal(std::begin(block), std::end(block), back));
}

} // namespace
} // namespace serilon_test
