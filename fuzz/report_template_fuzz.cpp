// An audit report template of any content: it loads, and every replacement the report makes
// (single, all, values holding placeholders themselves) ends without harm.
#include "files/HtmlTemplate.h"

#include "scratch_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = fuzzing::WriteScratchFile(data, size);
    cambiora::CHtmlTemplate html(cambiora::BuiltInLookup());
    if (!html.Load(file)) {
        return 0;
    }
    html.Replace("ID_COIN_TABLE", "<table>ID_COIN_TABLE</table>", false);
    html.Replace("RID_EVENTENTRY", "Unknown!", false);
    html.Replace("EA102", "1-1-2012", false);
    html.Replace("EA102 - ", "", true);
    html.Replace("", "x", true);
    html.Replace("VA1", "VA101", true);
    html.ReplaceWithString(254, "RID_EVENTENTRY", true);
    return 0;
}
