// An older key-system reader's answers on the legacy byte protocol, through the real serial
// layer: every answer the program writes a byte for comes from the input, in pieces.
#include "handler_line.h"

#include "protocol/VGLegacy.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tolvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* line = new fuzzing::HandlerLine(0);
    if (size < 4) {
        return 0;
    }
    // data[0]: the command's reply length; data[1]: its parameter count; data[2]: attempts
    // and the read-back command; then answers, each a length byte and that many bytes, one
    // answer for each write of the program.
    const std::uint8_t replyLength = data[0] % 40;
    const std::uint8_t paramCount = data[1] % 8;
    const int attempts = data[2] % 3;
    const std::uint8_t verify = (data[2] & 0x80) != 0 ? 0x21 : 0;
    std::size_t next = 3;
    line->device.Begin([&](const std::vector<std::uint8_t>&) {
        if (next >= size) {
            return std::vector<std::uint8_t>{};
        }
        const std::size_t n = std::min<std::size_t>(data[next] % 64, size - next - 1);
        std::vector<std::uint8_t> answer(data + next + 1, data + next + 1 + n);
        next += 1 + n;
        return answer;
    });
    CVGLegacy legacy;
    legacy.Bind(&line->port);
    const std::uint8_t params[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t reply[256] = {};
    (void)legacy.Transact(reply, 0x12, paramCount, params, replyLength, attempts, 0, verify);
    line->device.End();
    return 0;
}
