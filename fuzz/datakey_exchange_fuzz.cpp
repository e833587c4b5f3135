// The data key's answers to a read transaction, through the real serial layer: the input is a
// list of answers, each a length byte and that many bytes, one answer for each write of the
// program (its request, acknowledgements and resends). Any answers end the transaction
// without harm, and what it says it received fits the buffer.
#include "handler_line.h"

#include "protocol/HJProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* line = new fuzzing::HandlerLine(4);
    if (size < 2) {
        return 0;
    }
    std::vector<std::vector<std::uint8_t>> answers;
    for (std::size_t at = 2; at < size;) {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        answers.emplace_back(data + at + 1, data + at + 1 + n);
        at += 1 + n;
    }
    std::size_t next = 0;
    std::size_t seen = 0;
    line->device.Begin([&](const std::vector<std::uint8_t>& written) {
        std::vector<std::uint8_t> out;
        if (written.size() > seen && next < answers.size()) {
            out = answers[next++];
        }
        seen = written.size();
        return out;
    });
    tallivon::CHJProtocol protocol(line->port);
    std::uint32_t length = 0;
    if (data[0] % 2 == 0) {
        (void)protocol.ReadCommand(data[1], nullptr, 0, length);
    } else {
        std::vector<std::uint8_t> buffer(data[1] * 4u);
        if (!protocol.ReadCommand(0x20, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                  length) &&
            length > buffer.size()) {
            std::abort(); // more bytes counted than the buffer holds
        }
    }
    line->device.End();
    return 0;
}
