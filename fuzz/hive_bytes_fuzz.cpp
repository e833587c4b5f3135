// A hive file's bytes as a text editor or regedit left them (UTF-16 with its mark, UTF-8 with or
// without one, or neither): any bytes decode to a text the hive parser takes.
#include "hive_document.h"
#include "hive_file.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = platform::detail::DecodeHiveBytes(
        std::string_view(reinterpret_cast<const char*>(data), size));
    (void)platform::detail::ParseHive(text, "HKEY_CURRENT_USER");
    return 0;
}
