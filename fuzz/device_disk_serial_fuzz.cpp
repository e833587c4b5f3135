// The change-giver's configuration image on its disk: the serial number is read from any
// file, whole or short, and only from the four bytes where the image keeps it.
#include "files/DeviceDisk.h"

#include "scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = fuzzing::WriteScratchFile(data, size);
    (void)cambiora::ReadFileSerial(file);
    return 0;
}
