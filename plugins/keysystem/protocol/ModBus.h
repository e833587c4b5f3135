// The ModBus RTU master of the key-system plug-in. It keeps a local image of every coil and
// register in the register table, builds requests from that image, sends them through the
// window's port handler, checks the replies and copies the values read back into the image.
// It takes no lock: the protocol manager holds the port handler's lock around every operation.
#pragma once

#include "protocol/ModBusFrame.h"
#include "protocol/ModBusRegisterTable.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

class CRS232Handler;

namespace tolvane {

class CModBus {
public:
    CModBus();
    virtual ~CModBus();
    CModBus(const CModBus&) = delete;
    CModBus& operator=(const CModBus&) = delete;

    // Entries are named by address. Every call fails at once, sending nothing, when the address
    // is not in the table or its kind does not suit the function.

    // Reads one entry with the function of its kind (1 coil, 2 discrete input, 3 holding,
    // 4 input register).
    bool ReadRegister(std::uint16_t address);
    // Stores the value into the image and writes it (5 coil, 6 holding register).
    bool WriteRegister(std::uint16_t address, std::uint16_t value);

    bool ReadCoils(std::uint16_t address, std::uint16_t count);            // function 1
    bool ReadDiscreteInputs(std::uint16_t address);                        // function 2
    bool ReadHoldingRegisters(std::uint16_t address, std::uint16_t count); // function 3
    bool ReadInputRegisters(std::uint16_t address, std::uint16_t count);   // function 4
    bool WriteSingleCoil(std::uint16_t address);                           // function 5
    bool WriteSingleRegister(std::uint16_t address);                       // function 6
    // Function 15: always the eight coils 0x01FF-0x0206.
    bool WriteMultipleCoils();
    bool WriteMultipleRegisters(std::uint16_t address, std::uint16_t count); // function 16

    // The image value of an entry (0 for an address outside the table).
    std::uint16_t Value(std::uint16_t address) const;
    // Sets an image value without sending anything; false for an address outside the table.
    bool SetValue(std::uint16_t address, std::uint16_t value);

    // The quantity a request starting at `address` for `count` items carries: at least 1,
    // shortened only before a consecutive address of another kind in the table.
    static std::uint16_t RequestQuantity(std::uint16_t address, std::uint16_t count);

    // Statistics; nothing in the system reads them.
    std::uint32_t successCount = 0;          // valid replies (not counted by the coil read)
    std::uint32_t functionMismatchCount = 0; // replies with another function code
    std::uint32_t noReplyCount = 0;          // reads that returned no byte at all
    std::uint32_t failedAttemptCount = 0;    // attempts without a valid reply

    std::array<std::uint8_t, modbus_frame::kBufferSize> rxBuffer{};
    std::array<std::uint8_t, modbus_frame::kBufferSize> txBuffer{};
    std::array<std::uint16_t, kModBusRegisterCount> image{};

    CRS232Handler* port = nullptr; // set by the protocol manager's Init; not owned
    // 0 broadcasts (writes only). Atomic: the protocol manager may set it without the port lock
    // while another thread's request is being built.
    std::atomic<std::uint8_t> slaveAddress{0};
    std::uint8_t attempts = 3; // attempts per request

private:
    bool Read(std::uint8_t function, ModBusKind kind, std::uint16_t address, std::uint16_t count);
    bool WriteSingle(std::uint8_t function, ModBusKind kind, std::uint16_t address);
    // Sends txBuffer[0..length) up to `attempts` times until a valid reply arrives.
    bool Transact(std::size_t length, std::uint16_t quantity, std::size_t replyLimit);
    // Reads one reply into rxBuffer, finishing as soon as the frame its header announces is in;
    // returns the number of bytes received.
    std::size_t Receive(std::uint8_t functionSent, std::size_t limit);
    void StoreReply(std::uint8_t function, std::uint16_t address, std::uint16_t quantity);
    bool KindIs(std::uint16_t address, ModBusKind kind) const;
    // ModBus RTU tells frames apart by silence: before a request the line stays quiet for 3.5
    // characters after the last byte on it (1.75 ms at any speed above 19200 baud), whoever
    // sent or read that byte.
    void KeepFrameGap() const;
};

} // namespace tolvane
