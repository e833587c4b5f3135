// Fuzzes the validator's channel file reader. Whatever it reads must write and read back the
// same channels.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/ChannelCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qv4hd::LoadedChannelCsv loaded = qv4hd::DecodeChannelCsv(text);
    const qv4hd::LoadedChannelCsv again =
        qv4hd::DecodeChannelCsv(qv4hd::EncodeChannelCsv(loaded.channels, 1));
    if (again.faulty || again.channels != loaded.channels) {
        __builtin_trap();
    }
    return 0;
}
