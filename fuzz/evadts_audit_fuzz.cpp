// Fuzzes the change-giver's EVA-DTS audit reader and the report steps that walk a file's
// segments (coins, notes, price lines, events) with any file content.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "files/AuditReportSteps.h"
#include "files/EvaDtsAuditFile.h"
#include "files/HtmlTemplate.h"

namespace {

// The process id in the name keeps fuzzing jobs that run side by side in separate processes from
// writing over each other's scratch files.
std::string ScratchPath(const char* name) {
    return "/tmp/cg_fuzz_" + std::to_string(::getpid()) + "_" + name;
}

// A file that cannot be opened is skipped without error, and the run goes on.
void WriteFile(const std::string& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string audit = ScratchPath("Audit.txt");
    const std::string tpl = ScratchPath("template.html");
    WriteFile(audit, std::string(reinterpret_cast<const char*>(data), size));
    // The template text is fixed, so from run to run only the audit file's content changes.
    WriteFile(tpl, "ID_COIN_TABLE ID_NOTE_TABLE ID_PRICE_LINE_AUDIT_CA ID_PRICE_LINE_AUDIT_DA\n"
                   "RID_EVENTENTRY EA102 - EA103\nRID_EVENTENTRY EA102 - EA103\n");
    {
        // The reader lives in its own block, so it is destroyed before the two scratch files are
        // removed.
        cambiora::CEvaDtsAuditFile reader(audit, ",");
        reader.Open();
        reader.Validate();
        reader.ReadCurrency();
        std::string out;
        std::int64_t count = 0;
        // Each id, the empty one included, is asked for at positions 0 to 9. Bit 0 of n sets
        // GetField's fourth argument and bit 1 sets GetNumber's, so all four combinations occur.
        for (const char* id : {"ID1", "CA1", "CA15", "EA3", "VA1", "PA7", ""}) {
            for (int n = 0; n <= 9; ++n) {
                reader.GetField(id, n, out, (n & 1) != 0, true, 1, true);
                // The date and time formatters get whatever GetField left in out.
                reader.FormatDate(out);
                reader.FormatTime(out);
                reader.GetNumber(id, n, count, (n & 2) != 0, true, 2);
            }
        }
        cambiora::CHtmlTemplate html;
        // The report steps run only when the template loads.
        if (html.Load(tpl)) {
            const cambiora::TextLookup texts = cambiora::BuiltInLookup();
            cambiora::report::Context c{reader, html, texts};
            cambiora::report::ReplaceCoinsTable(c);
            cambiora::report::ReplaceNotesTable(c);
            cambiora::report::ReplacePriceLineTables(c);
            cambiora::report::ReplaceEventList(c);
        }
    }
    std::remove(audit.c_str());
    std::remove(tpl.c_str());
    return 0;
}
