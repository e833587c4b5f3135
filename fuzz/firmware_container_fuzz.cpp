// Encrypted firmware files (".vms") come from outside: any file must decrypt or fail cleanly.
#include "pluginsupport/FirmwareContainer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr ? dir : "/tmp") + "/pantegra-container-fuzz-" +
               std::to_string(::getpid()) + ".vms";
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::vector<std::uint8_t> material{'p', 'a', 'n', 't', 'e', 'g', 'r', 'a'};
    const pluginsupport::DecryptedFirmware result =
        pluginsupport::DecryptFirmwareFile(path, material);
    if (result.Ok() &&
        (result.buffer.size() <= result.length || result.buffer[result.length] != 0)) {
        std::abort(); // the plaintext must be followed by a zero byte
    }
    std::remove(path.c_str());
    return 0;
}
