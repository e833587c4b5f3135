// The reader's audit as an HTML report: placeholders filled in their order with labels and
// exact money, escaping, the product rows beyond the reader's lines removed, the shipped
// template filled whole and checked by xmllint, and where the report goes.
#include "audit_export_samples.h"

#include "files/AuditReport.h"
#include "harness/run_program.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace audit_export_test;
using tolvane::AuditDetailFigures;
using tolvane::AuditExportContext;

// Counts overlapping occurrences, since each search restarts one character after the last match.
// An empty search text would count text.size() + 1.
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class AuditHtmlReport : public ::testing::Test {
protected:
    void SetUp() override { ::tzset(); }
    void TearDown() override {
        tz_.reset();
        ::tzset();
    }
    // Fills a copy and returns it; the figures and context default to the shared samples.
    static std::string Fill(std::string text, const AuditDetailFigures& f = SampleFigures(),
                            const AuditExportContext& c = SampleContext()) {
        tolvane::FillAuditReport(text, f, c);
        return text;
    }
    static std::string ShippedTemplate() {
        // Reads the template from the path given by AUDIT_REPORT_TEMPLATE.
        return testsupport::ReadWholeFile(AUDIT_REPORT_TEMPLATE);
    }

    std::unique_ptr<testsupport::ScopedEnv> tz_ =
        std::make_unique<testsupport::ScopedEnv>("TZ", "UTC");
    testsupport::TempDir dir_;
};

TEST_F(AuditHtmlReport, PlaceholdersGetLabelsAndValuesInTheirOrder) {
    // partialCounters[0] and totalCounters[0] feed RID_NOTES_P and RID_NOTES_T, and the serial at
    // the 32-bit limit feeds RID_MACHINESN.
    AuditDetailFigures f = SampleFigures();
    f.handOver.partialCounters[0] = 12345;
    f.handOver.totalCounters[0] = 4294967295u;
    AuditExportContext c = SampleContext();
    c.identification.readerSerial = 4294967295u;
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        // A label placeholder goes before the value placeholder it begins with.
        {"RID_AUDITDATE_LBL:RID_AUDITDATE", "Audit date: 12-12-2026 - 21:30:45"},
        {"RID_MACHINESN_LBL RID_MACHINESN", "Serial Number 4294967295"},
        {"RID_MACHINEN_LBL RID_MACHINEN", "Machine serial 789"},
        // The reader has no key number: label and colon go; without the colon "_LBL" stays.
        {"[RID_KEYN_LBL: RID_KEYN]", "[ ]"},
        {"[RID_KEYN_LBL RID_KEYN]", "[_LBL ]"},
        {"RID_RESET_DATE_LBL=RID_RESET_DATE", "Reset date= 3- 7-2026 -  8: 5: 9"},
        {"RID_NOTES_LBL|RID_NOTES_P|RID_NOTES_T", "Notes|     123.45|42949672.95"},
        {"RID_MAINTKEY_LBL|RID_MAINTKEY_P", "Maintenance keys|      13.01"},
        // Coins: 5x3 + 10x7 + 50x11 + 100x4 + 200x65535; notes 500x2 + 1000x1 + 2000x3.
        {"RID_COINSTOT|RID_NOTESTOT|RID_TOTALBYVALS", "  131080.35|      80.00|  131160.35"},
        {"RID_C06|RID_NC06|RID_TC06", "       2.00|65535|  131070.00"},
        {"RID_N03|RID_NN03|RID_TN03", "      20.00|3|      60.00"},
        {"RID_BAIL_PRECHARGE_LBL RID_PRECHARGE_TOT_LBL RID_PRECHARGE_TOT",
         "Bail : Total Bail       25.00"},
        {"RID_PRECHARGE_KEY_LBL RID_PRECHARGE_KEY RID_PRECHARGE_RESET_LBL RID_PRECHARGE_RESET",
         "Bail keys 5 Bail reset date 260601"},
        // Prices truncated toward zero: 125.9 is 1.25.
        {"RID_PC001|RID_PNC001|RID_PTC001", "       1.25|1|       1.25"},
        {"RID_PK003|RID_PNK003|RID_PTK003", "       1.12|2|       2.24"},
        // Cash sums, then the key table's sales and value under RID_PKTOT and RID_PNKTOT.
        {"RID_PNCTOT RID_PTCTOT RID_PKTOT RID_PNKTOT", "6        7.58 6        6.66"},
        {"RID_TOTALBYPRODUCT_LBL RID_CASH_LBL RID_CASHLESS_LBL", "Total by products Cash Key"},
        {"RID_CASHTOT RID_CASHLESSTOT RID_TOTALBYPRODUCT", "       7.58        6.66       14.24"},
        {"RID_PC004 RID_UNKNOWN", "RID_PC004 RID_UNKNOWN"},
    };
    // Each text is filled on its own. RID_MAINTKEY_P is counter 13's partial, 1301 (13.01). The
    // cash total is 125 × 1 + 126 × 2 + 127 × 3 = 758 (7.58), and the key total is 2 × (110 + 111
    // + 112) = 666 (6.66). RID_PC004 is left as it is because there are only three lines.
    for (const auto& test : cases) {
        EXPECT_EQ(Fill(test.in, f, c), test.out) << test.in;
    }
}

TEST_F(AuditHtmlReport, InsertedLabelsAndValuesAreEscaped) {
    AuditExportContext c = SampleContext();
    // The text under 61345 is what RID_AUDITDATE_LBL is filled with, so this checks escaping of a
    // label; partialResetText checks escaping of a value.
    c.texts = [](std::uint32_t id) {
        return id == 61345 ? std::string("<b>Audit & \"date\"</b>") : EnglishText(id);
    };
    AuditDetailFigures f = SampleFigures();
    f.handOver.partialResetText = "<script>";
    EXPECT_EQ(Fill("RID_AUDITDATE_LBL RID_RESET_DATE", f, c),
              "&lt;b&gt;Audit &amp; &quot;date&quot;&lt;/b&gt; &lt;script&gt;");
}

TEST_F(AuditHtmlReport, RowsBeyondTheReadersLinesAreRemovedFromBothTables) {
    const std::string tpl = ShippedTemplate();
    ASSERT_FALSE(tpl.empty());
    for (int line : {1, 11, 120}) {
        // The template must hold each checked row exactly once, in the fixed form ReportProductRow
        // gives, in both the cash and the key table.
        ASSERT_EQ(Occurrences(tpl, ReportProductRow('C', line)), 1u) << line;
        ASSERT_EQ(Occurrences(tpl, ReportProductRow('K', line)), 1u) << line;
    }
    const std::string gap = "<td width=\"5px\"></td>"; // three in every product row
    const std::string ten = Fill(tpl, SampleFigures(10));
    EXPECT_EQ(ten.find("RID_"), std::string::npos);
    // With 10 lines, 10 rows stay in each of the two tables: 3 × 20 gaps.
    EXPECT_EQ(Occurrences(ten, gap), 3u * 20u);
    EXPECT_NE(ten.find("<td> 10</td> <td width=\"5px\"></td> <td>       1.34</td> "
                       "<td width=\"5px\"></td> <td>10</td>"),
              std::string::npos);
    EXPECT_EQ(ten.find("<td> 11</td>"), std::string::npos);
    // A row that differs from the fixed form by one character is not removed.
    std::string odd = tpl;
    const std::string row = ReportProductRow('K', 50);
    // Swapping the row's last two characters for a newline makes it differ from the fixed form. It
    // is then kept with its placeholder unfilled, giving 21 rows.
    odd.replace(odd.find(row), row.size(), row.substr(0, row.size() - 2) + "\n");
    const std::string filled = Fill(odd, SampleFigures(10));
    EXPECT_NE(filled.find("RID_PK050"), std::string::npos);
    EXPECT_EQ(Occurrences(filled, gap), 3u * 21u);
}

TEST_F(AuditHtmlReport, TheShippedTemplateIsFilledWholeAndStaysValidHtml) {
    const char* xmllint = "/usr/bin/xmllint";
    // Unlike the crcmod check, a missing xmllint skips the test.
    if (::access(xmllint, X_OK) != 0) {
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    }
    // For 120, 50 and 1 lines, every placeholder must be filled and 2 × lines product rows kept.
    for (std::uint32_t lines : {120u, 50u, 1u}) {
        const std::string report = Fill(ShippedTemplate(), SampleFigures(lines));
        EXPECT_EQ(report.find("RID_"), std::string::npos) << lines;
        EXPECT_EQ(Occurrences(report, "<td width=\"5px\"></td>"), 3u * 2u * lines);
        const std::string path = dir_.File("report.htm");
        testsupport::WriteWholeFile(path, report);
        // With --noout, xmllint prints nothing for a document it accepts, so any output at all
        // fails the check.
        const auto out = devsim::RunProgram({xmllint, "--html", "--noout", path});
        EXPECT_TRUE(out.has_value() && out->empty()) << lines << ": " << out.value_or("failed");
    }
}

TEST_F(AuditHtmlReport, TheReportGoesBesideTheTemplateAndReplacesTheLastOne) {
    const std::string tpl = dir_.File("AuditReportTemplate.html");
    testsupport::WriteWholeFile(tpl, "RID_MACHINESN");
    AuditExportContext c = SampleContext();
    ReportOutcome out = tolvane::WriteAuditReport(tpl, SampleFigures(), c);
    EXPECT_EQ(out.status, ReportOutcome::Status::Written);
    // The report goes beside the template, with .html replaced by .htm.
    EXPECT_EQ(out.path, dir_.File("AuditReportTemplate.htm"));
    EXPECT_EQ(testsupport::ReadWholeFile(out.path), "123456");
    c.identification.readerSerial = 7;
    // The second write replaces the first file's content: it reads back as "7" alone.
    out = tolvane::WriteAuditReport(tpl, SampleFigures(), c);
    EXPECT_EQ(testsupport::ReadWholeFile(out.path), "7");
}

TEST_F(AuditHtmlReport, AMissingTemplateWritesNothing) {
    const ReportOutcome out = tolvane::WriteAuditReport(dir_.File("AuditReportTemplate.html"),
                                                        SampleFigures(), SampleContext());
    // No .htm file is created either.
    EXPECT_EQ(out.status, ReportOutcome::Status::TemplateMissing);
    EXPECT_FALSE(testsupport::ReadWholeFile(dir_.File("AuditReportTemplate.htm")).size());
}

TEST_F(AuditHtmlReport, AReadOnlyPluginFolderSendsTheReportToTheDataFolder) {
    const std::string locked = dir_.File("plugins");
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    testsupport::WriteWholeFile(locked + "/AuditReportTemplate.html", "RID_MACHINEN");
    // The folder is locked only after the template is in it, so reading still works but writing
    // beside it does not.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // The report must fall back to the pantegra folder under this XDG_DATA_HOME.
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir_.File("data"));
    const std::string expected = dir_.File("data") + "/pantegra/AuditReportTemplate.htm";
    const auto write = [&] {
        const ReportOutcome out = tolvane::WriteAuditReport(locked + "/AuditReportTemplate.html",
                                                            SampleFigures(), SampleContext());
        return out.status == ReportOutcome::Status::Written && out.path == expected;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(write());
    } else {
        // Root writes into read-only folders: the report is written by a child that has
        // become an ordinary user, for whom the folder is read-only.
        ASSERT_EQ(::chmod(dir_.Path().c_str(), 0777), 0);
        // The temporary folder was opened to everyone so the child, once unprivileged, can still
        // create the data folder in it; the child leaves through _exit, so it never returns into
        // the test framework.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // setgid has to come before setuid, because once root is given up the process can no
            // longer change its group.
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped && write() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::chmod(locked.c_str(), 0700);
    // 789 is the sample's second identification number, filled into RID_MACHINEN; nothing may be
    // written beside the template.
    EXPECT_EQ(testsupport::ReadWholeFile(expected), "789");
    EXPECT_FALSE(std::filesystem::exists(locked + "/AuditReportTemplate.htm"));
}

TEST_F(AuditHtmlReport, AReportThatCannotBeWrittenSaysWhy) {
    // The report's place is taken by a folder: nothing can replace it.
    const std::string tpl = dir_.File("AuditReportTemplate.html");
    testsupport::WriteWholeFile(tpl, "RID_MACHINESN");
    // A folder sits where the report would go, so WriteAuditReport must report WriteFailed with a
    // non-empty error.
    ASSERT_EQ(::mkdir(dir_.File("AuditReportTemplate.htm").c_str(), 0700), 0);
    const ReportOutcome out = tolvane::WriteAuditReport(tpl, SampleFigures(), SampleContext());
    EXPECT_EQ(out.status, ReportOutcome::Status::WriteFailed);
    EXPECT_FALSE(out.error.empty());
}

} // namespace
