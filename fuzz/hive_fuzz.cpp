// Hive files are edited by hand and exported by regedit: any text must parse, and a rewrite of
// what was read must read back to the same file (nothing moves, nothing grows).
#include "hive_document.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = platform::detail::ParseHive(text, "HKEY_LOCAL_MACHINE");
    const std::string once = platform::detail::SerializeHive(parsed.document, "HKEY_LOCAL_MACHINE");
    const auto reparsed = platform::detail::ParseHive(once, "HKEY_LOCAL_MACHINE");
    const std::string twice =
        platform::detail::SerializeHive(reparsed.document, "HKEY_LOCAL_MACHINE");
    if (once != twice) {
        std::abort(); // a rewrite changed what the last one wrote
    }
    return 0;
}
