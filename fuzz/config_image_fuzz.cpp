// Fuzzes the change-giver's image loader: any file content read as a configuration image, by
// the window's read and by loading another file, with both answers to its questions.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "files/ConfigFile.h"

namespace {

std::string ScratchPath(const char* name) {
    return "/tmp/cg_fuzz_" + std::to_string(::getpid()) + "_" + name;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchPath("Config.KG6");
    const std::string other = ScratchPath("other.kg6");
    WriteFile(path, data, size);
    WriteFile(other, data, size);
    const bool answer = size > 0 && (data[0] & 1) != 0;
    const cambiora::AskFn ask = [answer](std::uint32_t) { return answer; };

    cambiora::CKGConfigFile file(path);
    const cambiora::FileOutcome read = file.ReadConfiguration(ask);
    if (read.ok && !file.Image().ChecksumMatches() && !answer) {
        __builtin_trap(); // a refused image must never be taken
    }
    file.LoadFromFile(other, ask);
    file.WriteConfiguration();
    std::remove(path.c_str());
    std::remove(other.c_str());
    return 0;
}
