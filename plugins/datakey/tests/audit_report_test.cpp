// The data key's HTML report: placeholders filled in order, money exact in "%11.<d>f" form,
// dates, escaping, the product rows removed by their exact text, and where the report goes.
#include "files/AuditReport.h"
#include "record_builder.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tallivon::test {
namespace {

using devsim::SampleAudit;
using devsim::SimAudit;

// Takes the text by value so that FillAuditReport can rewrite the copy in place, and returns that
// copy. The defaults are operator key 1001 and an empty lookup, and with these the label
// placeholders in the tests below come out in English.
std::string Fill(const HJAuditRecord& r, std::string text, std::uint32_t key = 1001,
                 const TextLookup& texts = {}) {
    FillAuditReport(r, key, texts, text);
    return text;
}

// A missing template file reads as an empty string here (the test at 429 relies on the same
// thing), so the ASSERT_FALSE on an empty template is what catches a wrong AUDIT_REPORT_TEMPLATE
// path.
std::string ShippedTemplate() {
    return testsupport::ReadWholeFile(AUDIT_REPORT_TEMPLATE);
}

// Each search restarts one character after the previous hit, so overlapping hits are counted: "aa"
// in "aaa" gives 2.
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Money is right-aligned to 11 characters with d decimals and no rounding: 12345 at 2 decimals
// gives 123.45, and 4294967295 at 3 decimals fills all 11 characters. The 64-bit case, 8589672450
// at 2 decimals, shows that values above 32 bits stay exact. The date fields {9, 7, 14, 5, 3, 12}
// print as day-month-year, then hour:minute:second, without zero padding, and year 12 prints as
// 2012.
TEST(AuditReport, MoneyAndDates) {
    EXPECT_EQ(FormatReportMoney(12345, 2), "     123.45");
    EXPECT_EQ(FormatReportMoney(5, 2), "       0.05");
    EXPECT_EQ(FormatReportMoney(7, 0), "          7");
    EXPECT_EQ(FormatReportMoney(4294967295u, 3), "4294967.295");
    EXPECT_EQ(FormatReportMoney(std::uint64_t{4294836225} * 2, 2), "85896724.50");
    EXPECT_EQ(FormatReportDate({9, 7, 14, 5, 3, 12}), "5-3-2012 - 14:7:9");
}

TEST(AuditReport, PlaceholdersOnASmallTemplate) {
    SimAudit a = SampleAudit(4294967295u, 2);
    a.partial[0] = 12345;
    a.coinCounts = {};
    a.coinCounts[0] = 3;
    a.coinValues[0] = 50;
    a.noteCounts = {};
    a.prechargeKeys = 5;
    a.precharge = 2500;
    a.auditDate = {9, 7, 14, 5, 3, 12};
    const HJAuditRecord r = RecordOf(a);
    // Worked numbers: the coin value 50 at 2 decimals gives 0.50, and 3 coins of it give 150,
    // shown as 1.50. Because the note counts are cleared, the notes total is 0.00 and the total by
    // values equals the coins total. Precharge 2500 shows as 25.00, and partial[0] = 12345 fills
    // RID_NOTES_P.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"[RID_NOTES_P]", "[     123.45]"},
        {"RID_NEGATIVE_P RID_NEGATIVE_T RID_VIPKEY_P RID_VIPKEY_T", "N.A. N.A. N.A. N.A."},
        {"RID_C01|RID_NC01|RID_TC01", "       0.50|3|       1.50"},
        {"RID_COINSTOT RID_NOTESTOT RID_TOTALBYVALS", "       1.50        0.00        1.50"},
        {"RID_TOTALBYPRODUCT_LBL", "Total by products"},
        {"RID_AUDITDATE_LBL: RID_AUDITDATE", "Audit date: 5-3-2012 - 14:7:9"},
        {"RID_MACHINESN RID_KEYN_LBL: RID_KEYN", "4294967295 Operator: 4000000000"},
        {"RID_PRECHARGE_TOT RID_PRECHARGE_KEY", "      25.00 5"},
        {"no placeholder at all\r\n", "no placeholder at all\r\n"},
        {"RID_UNKNOWN", "RID_UNKNOWN"},
    };
    // The key passed here, 4000000000, is what RID_KEYN prints. Text without placeholders and
    // unknown RID_ names pass through unchanged, including the CR LF.
    for (const auto& c : cases) {
        EXPECT_EQ(Fill(r, c.in, 4000000000u), c.out) << c.in;
    }
}

TEST(AuditReport, InsertedTextsAreEscaped) {
    const HJAuditRecord r = RecordOf(SampleAudit(1, 1));
    // Only the audit date label is replaced; every other id still comes from EnglishReportText.
    const TextLookup texts = [](std::uint32_t id) {
        return id == kIdsAuditDate ? std::string("<b>Date & \"time\"</b>") : EnglishReportText(id);
    };
    // The inserted label text is HTML-escaped: <, >, & and " become entities.
    EXPECT_EQ(Fill(r, "RID_AUDITDATE_LBL", 1, texts),
              "&lt;b&gt;Date &amp; &quot;time&quot;&lt;/b&gt;");
}

TEST(AuditReport, ProductRowsBeyondTheLinesDisappear) {
    const std::string tpl = ShippedTemplate();
    ASSERT_FALSE(tpl.empty());
    // Rows are removed by their exact text, so each row must occur exactly once in the shipped
    // template. A duplicated or reformatted row would survive the fill and leave RID_ placeholders
    // behind.
    for (int line : {1, 60, 120}) {
        ASSERT_EQ(Occurrences(tpl, CashProductRow(line)), 1u) << line;
        ASSERT_EQ(Occurrences(tpl, KeyProductRow(line)), 1u) << line;
    }
    // The line number is right-aligned in three characters, and the placeholders carry a
    // three-digit line number.
    EXPECT_EQ(CashProductRow(7), "<tr align=\"right\"><td>  7</td> <td width=\"5px\"></td> "
                                 "<td>RID_PC007</td> <td width=\"5px\"></td> <td>RID_PNC007</td> "
                                 "<td width=\"5px\"></td> <td>RID_PTC007</td></tr>\r\n");

    // Ten lines: rows 1 to 10 filled, rows 11 to 120 of both tables gone, nothing left over.
    const std::string ten = Fill(RecordOf(SampleAudit(1, 10)), tpl);
    EXPECT_EQ(ten.find("RID_"), std::string::npos);
    const std::string gap = "<td width=\"5px\"></td>"; // three in every product row
    // Ten lines times two tables gives 20 rows, and 3 gaps per row gives 60. Any other gap cell in
    // the template would break this count.
    EXPECT_EQ(Occurrences(ten, gap), 3u * 20u);
    EXPECT_NE(ten.find("<td> 10</td> <td width=\"5px\"></td> <td>       1.40</td>"),
              std::string::npos); // cash price of line 10: 50 + 90
    // No lines: every product row goes.
    const std::string none = Fill(RecordOf(SampleAudit(1, 0)), tpl);
    EXPECT_EQ(none.find("RID_"), std::string::npos);
    EXPECT_EQ(Occurrences(none, gap), 0u);
}

// The row number is 1-based against the array of count records. Both 0 and 2 fall outside 1..1, so
// the call returns false and the text is left as it was.
TEST(AuditReport, RowNumbersBeyondTheRecordsFillNothing) {
    const HJAuditRecord r = RecordOf(SampleAudit(1, 1));
    const HJAuditRecord* rows[] = {&r};
    std::string text = "RID_MACHINESN";
    EXPECT_FALSE(FillAuditReport(2, rows, 1, {}, text));
    EXPECT_FALSE(FillAuditReport(0, rows, 1, {}, text));
    EXPECT_EQ(text, "RID_MACHINESN");
    EXPECT_TRUE(FillAuditReport(1, rows, 1, {}, text));
    EXPECT_EQ(text, "1");
}

TEST(AuditReport, ReportGoesBesideTheTemplate) {
    testsupport::TempDir dir;
    const std::string tpl = dir.File("AuditReportTemplate.html");
    testsupport::WriteWholeFile(tpl, "RID_MACHINESN");
    // The report goes into the template's folder, with .html changed to .htm.
    EXPECT_EQ(AuditReportPath(tpl), dir.File("AuditReportTemplate.htm"));

    AuditReportOutcome out = WriteAuditReport(tpl, RecordOf(SampleAudit(7, 1)), 1, {});
    EXPECT_EQ(out.status, AuditReportOutcome::Status::Written);
    EXPECT_EQ(out.path, dir.File("AuditReportTemplate.htm"));
    EXPECT_EQ(testsupport::ReadWholeFile(out.path), "7");
    // A second report replaces the first.
    out = WriteAuditReport(tpl, RecordOf(SampleAudit(8, 1)), 1, {});
    EXPECT_EQ(testsupport::ReadWholeFile(out.path), "8");

    // A missing template gives TemplateMissing, and no .htm is created (it reads back empty).
    const AuditReportOutcome missing =
        WriteAuditReport(dir.File("none.html"), RecordOf(SampleAudit(8, 1)), 1, {});
    EXPECT_EQ(missing.status, AuditReportOutcome::Status::TemplateMissing);
    EXPECT_FALSE(testsupport::ReadWholeFile(dir.File("none.htm")).size());

    // A folder the report cannot be created in (here: one that is gone) sends it to the
    // user's data folder.
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir.File("data"));
    // The folder "gone" does not exist, so the path falls back to pantegra under XDG_DATA_HOME.
    EXPECT_EQ(AuditReportPath(dir.File("gone/AuditReportTemplate.html")),
              dir.File("data") + "/pantegra/AuditReportTemplate.htm");
}

TEST(AuditReport, ReadOnlyPluginFolderSendsTheReportToTheDataFolder) {
    // Root ignores directory permissions, so the fallback could not be triggered.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    testsupport::TempDir dir;
    const std::string locked = dir.File("plugins");
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    testsupport::WriteWholeFile(locked + "/AuditReportTemplate.html", "RID_MACHINESN");
    // The template is written before mode 0500 removes write access, so it can be read while the
    // .htm cannot be created beside it.
    ASSERT_EQ(::chmod(locked.c_str(), 0500), 0);
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir.File("data"));
    const AuditReportOutcome out =
        WriteAuditReport(locked + "/AuditReportTemplate.html", RecordOf(SampleAudit(9, 1)), 1, {});
    EXPECT_EQ(out.status, AuditReportOutcome::Status::Written);
    EXPECT_EQ(out.path, dir.File("data") + "/pantegra/AuditReportTemplate.htm");
    EXPECT_EQ(testsupport::ReadWholeFile(out.path), "9");
    ::chmod(locked.c_str(), 0700);
}

} // namespace
} // namespace tallivon::test
