// The system's locale settings file (/etc/default/locale, NAME=value lines) and locale names
// from the environment: any text gives a known language or none.
#include "platform/locale_table.h"

#include "scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = fuzzing::WriteScratchFile(data, size);
    for (const std::uint16_t id :
         {platform::SystemUiLanguage(file), platform::SystemDefaultLanguage(file),
          platform::LanguageIdFromLocaleName(
              std::string_view(reinterpret_cast<const char*>(data), size))}) {
        if (id != 0 && platform::FindLanguage(id) == nullptr) {
            std::abort(); // an id the table does not know
        }
    }
    return 0;
}
