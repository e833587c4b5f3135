// The mount table is read to find removable volumes: any /proc/self/mountinfo text (escapes,
// missing fields, overlong lines) must be read without harm.
#include "platform/volumes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr ? dir : "/tmp") + "/pantegra-mountinfo-fuzz-" +
               std::to_string(::getpid());
    }();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    platform::VolumeSources sources;
    sources.mountInfo = path;
    (void)platform::ListMountedRemovableVolumes(sources);
    std::remove(path.c_str());
    return 0;
}
