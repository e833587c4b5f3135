/*
 * Turns one EVA-DTS audit file into an HTML report: it opens and validates the file, loads the
 * template and replaces the template's placeholders section by section. The reader and the
 * template travel together in a report::Context that every replacing helper takes. Labels come
 * from string ids through the template's ReplaceWithString, and values come from reader fields
 * through ReplaceValue. A failure before saving ends the build with a message id, plus the file
 * error cause when the reader itself failed. The report's folder and name are fixed before any
 * placeholder is replaced.
 */
#include "files/AuditReport.h"

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string_view>

#include "files/AuditReportSteps.h"
#include "files/EvaDtsAuditFile.h"
#include "files/HtmlTemplate.h"
#include "platform/user_folders.h"
#include "pluginsupport/AnsiText.h"
#include "pluginsupport/ReportGenerator.h"

namespace cambiora {

namespace {

// A label placeholder, the string that replaces it, and the value placeholders after it.
struct LabelRow {
    const char* label;
    std::uint32_t stringId;
    std::initializer_list<const char*> values;
};

// Identification: every value raw.
const LabelRow kIdentification[] = {
    {"ID_CAMBIORA", 158, {}},
    {"ID_KGSERIAL", 165, {"ID101"}},
    {"ID_KGLOCATION", 260, {"ID104"}},
    {"ID_KGDESCRIPTION", 166, {"ID102", "CA102"}},
    {"ID_KGFIRMWARE", 167, {"CA103"}},
    {"ID_KGMACHINE_N", 168, {"CA105"}},
    {"ID_KGCURRENCYCODE", 213, {"ID402"}},
    {"ID_CASHLESS", 169, {}},
    {"ID_CLSERIAL", 170, {"DA101"}},
    {"ID_CLDESCRIPTION", 171, {"DA102"}},
    {"ID_NOTEREADER", 172, {}},
    {"ID_NRSERIAL", 173, {"BA101"}},
    {"ID_NRMODELN", 174, {"BA102"}},
    {"ID_NRSWREV", 175, {"BA103"}},
    {"ID_NRID", 176, {"BA105"}},
};

// A label and its two values: partial then total; `amounts` says which of them are amounts.
struct AuditRow {
    const char* label;
    std::uint32_t stringId;
    const char* first;
    const char* second;
    bool amounts;
};

// The value names follow ReplaceValue's form, a field id followed by a two-digit field number, so
// "CA1001" is field 1 of "CA10".
const AuditRow kCashAudit[] = {
    {"RID_SOLDVALUE", 182, "VA103", "VA101", true},
    {"RID_SOLDNUMBER", 183, "VA104", "VA102", false},
    {"RID_DISCOUNTVALUE", 184, "VA107", "VA105", true},
    {"RID_DISCOUNTNUMBER", 185, "VA108", "VA106", false},
    {"RID_SURCHARGENUMBER", 186, "VA111", "VA109", false},
    {"RID_SURCHARGEVALUE", 187, "VA112", "VA110", true},
    {"RID_TESTVALUE", 188, "VA203", "VA201", true},
    {"RID_TESTNUMBER", 189, "VA204", "VA202", false},
    {"RID_GRATISVALUE", 190, "VA303", "VA301", true},
    {"RID_GRATISNUMBER", 191, "VA304", "VA302", false},
    {"RID_CASHVALUE", 192, "CA203", "CA201", true},
    {"RID_CASHNUMBER", 193, "CA204", "CA202", false},
    {"RID_CASHINSERTED", 194, "CA301", "CA305", true},
    {"RID_COININCASHBOX", 195, "CA302", "CA306", true},
    {"RID_COININTUBES", 198, "CA303", "CA307", true},
    {"RID_NOTESINSERTED", 196, "CA304", "CA308", true},
    {"RID_CASHOUT", 197, "CA401", "CA403", true},
    {"RID_MANUALCASHOUT", 199, "CA402", "CA404", true},
    {"RID_DISCOUNTCASHVALUE", 200, "CA701", "CA702", true},
    {"RID_DISCOUNTCASHNUMBER", 201, "CA703", "CA704", false},
    {"RID_SURCHARGECASHVALUE", 202, "CA705", "CA706", true},
    {"RID_SURCHARGECASHNUMBER", 203, "CA707", "CA708", false},
    {"RID_OVERPAYCASHVALUE", 204, "CA801", "CA802", true},
    {"RID_EXACTCHANGEVALUE", 205, "CA901", "CA902", true},
    {"RID_FILLED", 206, "CA1001", "CA1002", true},
    {"RID_VENDTKVALUE", 207, "TA203", "TA201", true},
    {"RID_VENDTKNUMBER", 208, "TA204", "TA202", false},
    {"RID_VALTKVALUE", 209, "TA207", "TA205", true},
    {"RID_VALTKNUMBER", 210, "TA208", "TA206", false},
    {"RID_VALTKINVALUE", 211, "TA301", "TA302", false},
    {"RID_VALTKOVERPAY", 212, "TA501", "TA502", false},
};

const AuditRow kCashlessAudit[] = {
    {"RID_CL_SALESVALUE", 232, "DA203", "DA201", true},
    {"RID_CL_SALES_NUMBER", 233, "DA204", "DA202", false},
    {"RID_CL_CREDITTOCL", 234, "DA402", "DA401", true},
    {"RID_CL_DISCOUNTVALUE", 235, "DA501", "DA503", true},
    {"RID_CL_DISCOUNTNUMBER", 236, "DA502", "DA504", false},
    {"RID_CL_SURCHARGEVALUE", 237, "DA505", "DA507", true},
    {"RID_CL_SURCHARGENUMBER", 238, "DA506", "DA508", false},
    {"RID_CL_REVALUATION", 239, "DA602", "DA601", true},
};

struct Label {
    const char* placeholder;
    std::uint32_t stringId;
};

void ReplaceLabels(report::Context& c, std::initializer_list<Label> labels) {
    for (const Label& l : labels) {
        c.html.ReplaceWithString(l.stringId, l.placeholder, false);
    }
}

// For each row the label is replaced first, then the partial and the total value, both formatted
// as amounts or both as counts, as the row's flag says.
void ReplaceAuditRows(report::Context& c, std::span<const AuditRow> rows) {
    for (const AuditRow& row : rows) {
        c.html.ReplaceWithString(row.stringId, row.label, false);
        report::ReplaceValue(c, row.first, row.amounts);
        report::ReplaceValue(c, row.second, row.amounts);
    }
}

void ReplaceTubes(report::Context& c) {
    ReplaceLabels(c, {{"ID_TUBES", 224}, {"RID_TUBE", 225}, {"RID_TUBECOINSNUMBER", 226}});
    // Fields 3 to 8 of "CA15" fill "CA1503" to "CA1508"; a field the reader cannot give leaves its
    // placeholder untouched.
    for (int f = 3; f <= 8; ++f) {
        std::string value;
        if (c.reader.GetField("CA15", f, value, false, true, 1, false)) {
            c.html.Replace("CA150" + std::to_string(f), report::ReportText(value), false);
        }
    }
    ReplaceLabels(c, {{"RID_TUBE_TOTAL", 227}});
    report::ReplaceValue(c, "CA1501", true);
}

void ReplaceStatistics(report::Context& c) {
    ReplaceLabels(c, {{"ID_AUDIT_STATISTICS", 255},
                      {"RID_ASN", 256},
                      {"RID_CURRENT", 257},
                      {"RID_PREVIOUS", 258}});
    report::ReplaceValue(c, "EA301", false);
    // Reads one "EA3" field; the read's result is not checked, so the formatters get whatever the
    // string holds afterwards.
    const auto field = [&](int n) {
        std::string out;
        c.reader.GetField("EA3", n, out, false, true, 1, false);
        return out;
    };
    c.html.Replace("EA302", report::ReportText(c.reader.FormatDate(field(2))), false);
    c.html.Replace("EA303", report::ReportText(c.reader.FormatTime(field(3))), false);
    c.html.Replace("EA305", report::ReportText(c.reader.FormatDate(field(5))), false);
    c.html.Replace("EA306", report::ReportText(c.reader.FormatTime(field(6))), false);
    // Any of these placeholders still left in the template after the replacements above is then
    // replaced with nothing.
    for (const char* spare : {"EA302", "EA303", "EA305", "EA306"}) {
        c.html.Replace(spare, "", false);
    }
    ReplaceLabels(c, {{"RID_N_PRICE_CHANGED", 259}});
    report::ReplaceValue(c, "EA505", false);
}

// Only ASCII letters, digits, "-", "_", "." and a blank pass; every other byte, including "/", ":"
// and each byte of a multi-byte character, is dropped.
bool FileNameCharacter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '_' || ch == '.' || ch == ' ';
}

std::string KeepFileNameCharacters(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        if (FileNameCharacter(ch)) {
            out += ch;
        }
    }
    return out;
}

// An outcome with an empty report path, the given message id and, only when the reader's file
// failed, that failure's cause.
AuditReportOutcome Failed(std::uint32_t message, std::optional<int> cause = std::nullopt) {
    return AuditReportOutcome{{}, cause, message};
}

} // namespace

namespace report {

// Splits the placeholder into a field id and a two-digit field number: "VA103" is field 3 of
// "VA1", and "CA1001" is field 1 of "CA10". The last two characters must be digits. The read's
// result is not checked, so the placeholder takes whatever `out` holds afterwards.
void ReplaceValue(Context& c, std::string_view placeholder, bool amount) {
    const std::string_view id = placeholder.substr(0, placeholder.size() - 2);
    const std::string_view digits = placeholder.substr(placeholder.size() - 2);
    const int n = (digits[0] - '0') * 10 + (digits[1] - '0');
    std::string out;
    c.reader.GetField(id, n, out, amount, true, 1, amount);
    // Amounts are only escaped; other values are converted from Windows-1252 to UTF-8 by
    // ReportText before escaping.
    c.html.Replace(placeholder, amount ? HtmlEscape(out) : ReportText(out), false);
}

std::string ReportText(std::string_view raw) {
    return HtmlEscape(Windows1252ToUtf8(raw));
}

} // namespace report

std::string AuditReportFolder(const std::string& pluginFolder) {
    const std::string beside = pluginFolder + "/Audit";
    // The plug-in's own Audit folder, which also holds the template, wins whenever it is writable.
    if (platform::FolderWritable(beside)) {
        return beside;
    }
    const std::string folder = platform::UserDataFolder() + "/Audit";
    std::error_code ec;
    // The error_code overload does not throw; a folder that could not be made is still returned,
    // and writing into it is left to fail when the report is saved.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::string AuditReportFileName(const std::string& auditPath, const std::string& serial,
                                const std::string& readDate, const std::string& readTime) {
    const std::size_t slash = auditPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? auditPath : auditPath.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Example: "/m/A1.dex" with serial "S/7", date "d.1" and time "t:2" gives "A1-S7-d.1_t2.htm".
    // A name with no dot gives an empty base, so that result starts with "-".
    const std::string base = dot == std::string::npos ? std::string() : name.substr(0, dot);
    return base + "-" + KeepFileNameCharacters(serial) + "-" + KeepFileNameCharacters(readDate) +
           "_" + KeepFileNameCharacters(readTime) + ".htm";
}

AuditReportOutcome BuildAuditReport(const std::string& auditPath,
                                    const AuditReportOptions& options) {
    CEvaDtsAuditFile reader(auditPath, options.decimalSeparator);
    if (!reader.Open()) {
        return Failed(kIdsAuditCannotAccessFile, reader.FileErrorCause());
    }
    if (!reader.Validate()) {
        return Failed(kIdsAuditCorrupted, reader.FileErrorCause());
    }
    reader.ReadCurrency(); // the report goes on with its fall-back decimals

    CHtmlTemplate html(options.texts);
    // The template is read from the plug-in's Audit folder even when reports go to the user's
    // folder.
    if (!html.Load(options.pluginFolder + "/Audit/" + kAuditTemplateName)) {
        return Failed(kIdsCannotReadTemplate);
    }
    std::string serial, readDate, readTime;
    // The serial, read date and read time feed only the file name; if any one of them is missing,
    // the build stops before anything is written.
    if (!reader.GetField("ID1", 1, serial, false, true, 1, false) ||
        !reader.GetField("EA3", 2, readDate, false, true, 1, false) ||
        !reader.GetField("EA3", 3, readTime, false, true, 1, false)) {
        return Failed(kIdsCannotExtractIds);
    }
    const std::string reportPath = AuditReportFolder(options.pluginFolder) + "/" +
                                   AuditReportFileName(auditPath, serial, readDate, readTime);
    html.SetOutputPath(reportPath);

    // Every helper below works through this one context on the reader and the template built
    // above.
    report::Context c{reader, html, options.texts};
    ReplaceLabels(
        c, {{"ID_REPORT_LANGUAGE", kIdsReportLanguage}, {"ID_REPORT_TITLE", kIdsReportTitle}});
    // For each identification row the label is replaced first, then each of its values as plain
    // text, none of them as an amount.
    for (const LabelRow& row : kIdentification) {
        html.ReplaceWithString(row.stringId, row.label, false);
        for (const char* value : row.values) {
            report::ReplaceValue(c, value, false);
        }
    }
    ReplaceLabels(c, {{"ID_AUDITLABEL", 178},
                      {"RID_VOICELBL", 179},
                      {"RID_PARTIALLBL", 180},
                      {"RID_TOTALLBL", 181}});
    ReplaceAuditRows(c, kCashAudit);
    report::ReplaceCoinsTable(c);
    report::ReplaceNotesTable(c);
    ReplaceTubes(c);
    ReplaceLabels(c, {{"ID_CASHLESS_AUDIT", 228},
                      {"RID_CLLABEL", 229},
                      {"RID_CL_PARTIAL", 230},
                      {"RID_CL_TOTAL", 231}});
    ReplaceAuditRows(c, kCashlessAudit);
    report::ReplacePriceLineTables(c);
    ReplaceLabels(c, {{"ID_DIAGNOSTICS", 251}, {"RID_EVENTL", 252}, {"RID_EVENTDATETIME", 253}});
    report::ReplaceEventList(c);
    ReplaceStatistics(c);

    // Only a saved report returns its path; a failed save gives the saving-error message with no
    // file cause.
    if (!html.Save()) {
        return Failed(kIdsErrorSavingReport);
    }
    return AuditReportOutcome{reportPath, std::nullopt, std::nullopt};
}

} // namespace cambiora
