// The update check's version file comes from a web server: any answer parses, and only an
// http or https address is ever offered to the browser.
#include "host/update_check.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pantegra::VersionFile file = pantegra::ParseVersionFile(text);
    (void)file.Key();
    if (const auto address = pantegra::WebAddress(file.downloadAddress)) {
        std::string scheme = address->substr(0, address->find(':'));
        for (char& c : scheme) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if ((scheme != "http" && scheme != "https") || address->find(' ') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
