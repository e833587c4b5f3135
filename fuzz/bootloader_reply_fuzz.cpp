// The bootloaders' answers, through the real serial layer: the framed bootloader's echo test and
// acknowledgements (the input answers each frame), and the legacy bootloader's byte-by-byte
// dialogue (the input gives one byte for each byte written). Any answer ends the exchange
// without harm; the framed one succeeds only on an acknowledgement with its check bytes.
#include "handler_line.h"

#include "pluginsupport/BootloaderProtocol.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/FwUpdateProfile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr pluginsupport::FwUpdateProfile kProfile{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, 11, 12};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* line = new fuzzing::HandlerLine(4);
    if (size < 2) {
        return 0;
    }
    const std::uint8_t mode = data[0] % 4;
    const std::vector<std::uint8_t> reply(data + 2, data + size);
    std::size_t given = 0;
    line->device.Begin([&](const std::vector<std::uint8_t>& written) {
        if (mode == 3) {
            // Legacy: one answer byte for each byte written, as long as the input lasts.
            std::vector<std::uint8_t> out;
            while (given < written.size() && given < reply.size()) {
                out.push_back(reply[given++]);
            }
            return out;
        }
        return reply; // every frame gets the whole input
    });
    CFWUpdate engine(kProfile);
    engine.SetSerialHandler(&line->port);
    engine.SetAddress(data[1]);
    const std::uint8_t start[] = {bootloader::kAddress, 0x01};
    switch (mode) {
    case 0:
        (void)engine.SendFrame(start, sizeof start, 0, true);
        break;
    case 1:
    case 2:
        if (mode == 2) {
            (void)engine.SendFrame(start, sizeof start, 0, true);
        }
        (void)engine.SendFrame(start, sizeof start, 0, false);
        break;
    default: {
        const std::uint8_t commands[] = {bootloader::kLegacyUnlock, bootloader::kLegacyBlockStart,
                                         bootloader::kLegacyFinish};
        const std::uint8_t params[4] = {0x9A, 0x1D, 0xC7, 0x22};
        const std::uint8_t command = commands[data[1] % 3];
        const std::uint32_t count = command == bootloader::kLegacyUnlock       ? 4
                                    : command == bootloader::kLegacyBlockStart ? 3
                                                                               : 0;
        (void)engine.LegacyCommand(command, count, count != 0 ? params : nullptr);
        break;
    }
    }
    line->device.End();
    return 0;
}
