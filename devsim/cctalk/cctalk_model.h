// The state of a simulated ccTalk coin acceptor and its answers to the standard headers.
#pragma once

#include "cctalk_wire.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace devsim::cctalk {

constexpr std::uint32_t kSlaveBauds[] = {9600, 19200, 38400, 57600, 115200};

struct CoinEvent {
    std::uint8_t resultA; // credit (coin position) or 0 for an error event
    std::uint8_t resultB; // sorter path or error code
};

struct SlaveModel {
    std::uint8_t address = 2;
    std::uint8_t baudIndex = 0; // speed the slave listens at (changed by header 97)

    std::string manufacturer = "VLM";
    std::string equipmentCategory = "Coin Acceptor";
    std::string productCode = "QV4HD";
    std::string buildCode = "QV4-STD";
    std::string softwareRevision = "1.08";
    std::string baseYear = "2010";
    std::uint32_t serialNumber = 0x030201; // three bytes on the wire, low byte first
    std::uint8_t databaseVersion = 1;
    std::uint8_t status = 0;
    std::uint8_t optionFlag = 0;
    std::uint8_t addressMode = 0;
    std::uint8_t optoStates = 0;
    std::array<std::uint8_t, 3> commsStatus{};
    std::array<std::uint8_t, 3> commsRevision{1, 4, 6};
    std::array<std::uint8_t, 2> pollingPriority{2, 20}; // units, value
    std::array<std::uint8_t, 3> countryScalingFactor{100, 0, 2};
    std::array<std::uint8_t, 4> romChecksum{0x12, 0x34, 0x56, 0x78};
    std::array<std::uint8_t, 2> creationDate{0x21, 0x0C};
    std::array<std::uint8_t, 2> modificationDate{0x42, 0x1A};
    std::uint8_t selfCheckFault = 0;

    std::vector<std::uint8_t> inhibitMask{0xFF, 0xFF};
    std::uint8_t masterInhibit = 1;
    std::uint8_t sorterOverride = 0xFF;
    std::uint8_t defaultSorterPath = 1;
    std::map<std::uint8_t, std::vector<std::uint8_t>> sorterPaths;
    std::map<std::uint8_t, std::vector<std::uint8_t>> coinIds;
    std::array<std::uint8_t, 5> dataStorage{2, 16, 32, 16, 32}; // EEPROM, 16 blocks of 32
    std::map<std::uint8_t, std::vector<std::uint8_t>> dataBlocks;
    std::uint8_t teachPosition = 0;
    std::uint8_t teachStatus = 252; // teach finished
    std::uint8_t lastOutputs = 0;   // last solenoid, output-line or latch pattern

    std::uint32_t insertionCounter = 0;
    std::uint32_t acceptCounter = 0;
    std::uint32_t rejectCounter = 0;
    std::uint32_t fraudCounter = 0;
    std::uint8_t eventCounter = 0;
    std::deque<CoinEvent> events; // newest first, at most five

    // A coin accepted with the credit code of its position and the path it went.
    void AcceptCoin(std::uint8_t credit, std::uint8_t sorterPath);
    // A coin rejected, reported as an error event with `errorCode`.
    void RejectCoin(std::uint8_t errorCode);
    // The 11 bytes of a buffered-credit reply.
    std::vector<std::uint8_t> BufferedCredit() const;

private:
    void RecordEvent(CoinEvent event);
};

class CcTalkSlave;
using Handler = std::function<Reply(CcTalkSlave& slave, const Request& request)>;

// Handlers of the standard headers, working on the slave's model.
std::map<std::uint8_t, Handler> StandardHandlers();

} // namespace devsim::cctalk
