// The byte protocol of the older key-system readers: no checksum, no escaping. One exchange is
// a synchronisation byte (echoed as 0), a command byte (answered with the number of parameter
// bytes the reader expects), the parameters, and a reply of a length byte and that many data
// bytes, or a single status byte. Writes can be checked by reading the value back with a
// second command and are repeated until the read-back matches.
//
// The transport takes no lock: callers hold the port handler's lock around whole operations.
#pragma once

#include <cstdint>

class CRS232Handler;

namespace tolvane {

class CVGLegacy {
public:
    CVGLegacy() = default;
    virtual ~CVGLegacy();
    CVGLegacy(const CVGLegacy&) = delete;
    CVGLegacy& operator=(const CVGLegacy&) = delete;

    // The port the exchanges go through; not owned.
    void Bind(CRS232Handler* port) { port_ = port; }
    CRS232Handler* Port() const { return port_; }

    // One exchange: `command` with `paramCount` bytes from `params`, then a reply of
    // `replyLength` data bytes into `reply` (with length 0: the status byte into reply[0] when
    // `reply` is given). A null `reply` with a nonzero length fails after the reply was read.
    // With `attempts` above 0 and `verifyCommand` nonzero the exchange is checked by
    // VerifyReadBack after `pauseMs` and repeated on a mismatch, `attempts` times in all.
    bool Transact(std::uint8_t* reply, std::uint8_t command, std::uint8_t paramCount,
                  const std::uint8_t* params, std::uint8_t replyLength, int attempts,
                  std::uint32_t pauseMs, std::uint8_t verifyCommand);

    // Reads back what a write sent: exchange `verifyCommand` with the write's reply data as
    // its parameters (`replyLength` bytes, which must be the count the reader asks for), and
    // compare the reader's `paramCount`-byte answer with the write's parameters. A write
    // without parameters matches at once.
    bool VerifyReadBack(std::uint8_t verifyCommand, std::uint8_t replyLength,
                        const std::uint8_t* replyData, std::uint8_t paramCount,
                        const std::uint8_t* params);

private:
    // Sends the synchronisation byte and `command`, and, when the reader echoed 0 and then
    // asked for exactly `count` parameter bytes, those `bytes`.
    bool Request(std::uint8_t command, std::uint8_t count, const std::uint8_t* bytes);
    bool SendByte(std::uint8_t byte);
    bool ReadExactly(std::uint8_t* buffer, std::uint32_t count);
    // Steps 1 to 4 of an exchange, once.
    bool ExchangeOnce(std::uint8_t* reply, std::uint8_t command, std::uint8_t paramCount,
                      const std::uint8_t* params, std::uint8_t replyLength);

    CRS232Handler* port_ = nullptr;
};

} // namespace tolvane
