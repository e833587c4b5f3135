// Fuzzes the change-giver's image loader: any file content read as a configuration image, by
// the window's read and by loading another file, with both answers to its questions; and what
// a write makes of such an image for the pages never built, whatever decimals they showed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "files/ConfigFile.h"
#include "model/ImageAmounts.h"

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
    const unsigned shownAt = size > 7 ? data[7] : 0; // a spare byte of the image
    for (cambiora::KGPageSlot slot : cambiora::kKGPageOrder) {
        const cambiora::CKGImage before = file.Image();
        if (!cambiora::StoreUnbuiltPage(file.Image(), slot, shownAt) && !(file.Image() == before)) {
            __builtin_trap(); // an amount that does not fit changes nothing
        }
    }
    file.WriteConfiguration();
    std::remove(path.c_str());
    std::remove(other.c_str());
    return 0;
}
