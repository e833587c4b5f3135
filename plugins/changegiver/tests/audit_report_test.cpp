// The change-giver's audit report from hand-written audit files sealed by a script: a golden
// report, valid HTML, the dynamic tables and events, and every failure's message.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "cg_test_util.h"
#include "files/AuditReport.h"
#include "files/EvaDtsAuditFile.h"
#include "generated_audit.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

namespace {

using namespace cambiora;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;
namespace fs = std::filesystem;

std::string BuiltTemplate() {
    const char* bin = std::getenv("PANTEGRA_BIN_DIR");
    return std::string(bin != nullptr ? bin : ".") + "/Audit/" + kAuditTemplateName;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class AuditReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cgtest::HaveCrcmod()) << "python3-crcmod is needed (scripts/deps.sh)";
        fs::create_directories(plugin_ + "/Audit");
        const std::string tpl = ReadWholeFile(BuiltTemplate());
        ASSERT_FALSE(tpl.empty()) << "the build copies the template beside the plug-in";
        WriteWholeFile(plugin_ + "/Audit/" + kAuditTemplateName, tpl);
        options_.pluginFolder = plugin_;
        options_.decimalSeparator = ",";
    }

    // The fixture `name`.in sealed as `target` (G85 and SE count by the script).
    std::string Sealed(const std::string& in, const std::string& target) {
        const std::string out = dir_.File(target);
        EXPECT_TRUE(cgtest::RunPython("audit_seal.py", {in, out}).has_value());
        return out;
    }
    std::string SealedText(const std::string& content, const std::string& target) {
        WriteWholeFile(dir_.File("body.in"), content);
        return Sealed(dir_.File("body.in"), target);
    }

    testsupport::TempDir dir_;
    std::string plugin_ = dir_.File("plugin");
    testsupport::ScopedEnv data_{"XDG_DATA_HOME", dir_.File("data")};
    AuditReportOptions options_;
};

TEST_F(AuditReportTest, FullAuditMatchesTheGoldenReportAndIsValidHtml) {
    const std::string audit = Sealed(cgtest::Fixture("Audit0001.in"), "Audit0001.txt");
    const AuditReportOutcome r = BuildAuditReport(audit, options_);
    ASSERT_FALSE(r.message) << *r.message;
    EXPECT_EQ(r.reportPath, plugin_ + "/Audit/Audit0001-1234567-120416_0940.htm");
    const std::string report = ReadWholeFile(r.reportPath);
    if (const char* update = std::getenv("CG_UPDATE_GOLDEN"); update != nullptr) {
        WriteWholeFile(cgtest::Fixture("Audit0001.golden.htm"), report);
    }
    EXPECT_EQ(report, ReadWholeFile(cgtest::Fixture("Audit0001.golden.htm")));
    EXPECT_TRUE(devsim::RunProgram({"xmllint", "--html", "--noout", r.reportPath}).has_value());
    // Every line ends with CR LF; no placeholder is left.
    EXPECT_EQ(Count(report, "\n"), Count(report, "\r\n"));
    for (const char* left : {"RID_", "ID_", "EA10", "VA1", "CA1", "DA", "PA7"}) {
        EXPECT_EQ(Count(report, left), 0U) << left;
    }

    // A second report of the same audit replaces the first.
    WriteWholeFile(r.reportPath, "old");
    EXPECT_EQ(BuildAuditReport(audit, options_).reportPath, r.reportPath);
    EXPECT_EQ(ReadWholeFile(r.reportPath), report);
}

// Long tables: coins whose value repeats or has no dispensing line, and products met again
// on later price lines, each in the place and with the counts the file gives.
TEST_F(AuditReportTest, AGeneratedAuditOfManyLinesMatchesItsGoldenReport) {
    WriteWholeFile(dir_.File("Audit0200.txt"), cgtest::GeneratedAudit(200));
    const AuditReportOutcome r = BuildAuditReport(dir_.File("Audit0200.txt"), options_);
    ASSERT_FALSE(r.message) << *r.message;
    const std::string report = ReadWholeFile(r.reportPath);
    if (const char* update = std::getenv("CG_UPDATE_GOLDEN"); update != nullptr) {
        WriteWholeFile(cgtest::Fixture("Audit0200.golden.htm"), report);
    }
    EXPECT_EQ(report, ReadWholeFile(cgtest::Fixture("Audit0200.golden.htm")));
}

TEST_F(AuditReportTest, ValuesAreEscapedAndKeptOutOfLaterReplacements) {
    const std::string audit = Sealed(cgtest::Fixture("Audit0001.in"), "Audit0001.txt");
    const std::string report = ReadWholeFile(BuildAuditReport(audit, options_).reportPath);
    EXPECT_NE(report.find("<td class=\"name\">EA302 &lt;Hall&gt; &amp; Co</td>"),
              std::string::npos);
    EXPECT_NE(report.find("KG6HD Caf\xC3\xA9 / Cambiora KG6"), std::string::npos);
    EXPECT_NE(report.find("<td>27</td><td>16-4-2012  9:40</td><td>1-3-2012  8:00</td>"),
              std::string::npos);
}

TEST_F(AuditReportTest, CoinsNotesAndPriceLines) {
    const std::string audit = Sealed(cgtest::Fixture("Audit0001.in"), "Audit0001.txt");
    const std::string report = ReadWholeFile(BuildAuditReport(audit, options_).reportPath);
    // Coin 1 finds the third CA12 line; occurrence 2 (value 0) makes no row and occurrence 3
    // stays odd; a coin without a CA12 line shows NA twice.
    EXPECT_NE(report.find("<tr class='odd'><td>1,00</td><td>33</td><td>11</td><td>12</td>"
                          "<td>6</td></tr>\r\n<tr class='odd'><td>0,50</td><td>40</td><td>20</td>"
                          "<td>15</td><td>7</td></tr>\r\n<tr class='even'><td>0,10</td><td>120</td>"
                          "<td>60</td><td>NA</td><td>NA</td></tr>"),
              std::string::npos);
    EXPECT_NE(report.find("<tr class='odd'><td>5,00</td><td>10</td><td>4</td></tr>"),
              std::string::npos);
    // Product 12 paid in cash: list 1 on the A side, list 2 on the B side; product 13 only B.
    EXPECT_NE(report.find("<tr class='odd'><td>12</td><td>1,50</td><td>40</td><td>8</td>"
                          "<td>60,00</td><td>12,00</td><td>1,70</td><td>10</td><td>2</td>"
                          "<td>17,00</td><td>3,40</td></tr>"),
              std::string::npos);
    EXPECT_NE(report.find("<tr class='odd'><td>13</td><td>0</td><td>0</td><td>0</td><td>0</td>"
                          "<td>0</td><td>0,90</td><td>5</td><td>1</td><td>4,50</td><td>0,90</td>"),
              std::string::npos);
    // Anything but "CA" is cashless.
    const std::size_t cashless = report.find("Cashless lines detailed audit");
    ASSERT_NE(cashless, std::string::npos);
    EXPECT_GT(report.find("<td>14</td>"), cashless);
    EXPECT_GT(report.find("<tr class='even'><td>12</td><td>1,40</td>"), cashless);
    EXPECT_NE(report.find("<td>15</td><td>0,00</td><td>3</td><td>1</td><td>0,00</td>"
                          "<td>0,00</td>"),
              std::string::npos);
    // Tubes and their total.
    EXPECT_NE(report.find("<td>12</td><td>20</td><td>30</td><td>40</td><td>50</td><td>60</td>"),
              std::string::npos);
    EXPECT_NE(report.find("<td colspan=\"6\">43,50</td>"), std::string::npos);
}

TEST_F(AuditReportTest, TenEventsNewestFirstThenThoseWithoutARealMoment) {
    const std::string audit = Sealed(cgtest::Fixture("Audit0001.in"), "Audit0001.txt");
    const std::string report = ReadWholeFile(BuildAuditReport(audit, options_).reportPath);
    const char* expected[] = {
        "Extraction</td><td class=\"name\">1-5-2012 -  0:00",
        "Extraction</td><td class=\"name\">16-4-2012 -  9:31",
        "Unknown!</td><td class=\"name\">16-4-2012 -  9:30",
        "Extraction</td><td class=\"name\">15-4-2012 - 23:59", // "ea1a"
        "Extraction</td><td class=\"name\">1-3-2012 -  8:00",
        "Extraction</td><td class=\"name\">29-2-2012 - 12:00",
        "Unknown!</td><td class=\"name\">2-1-2012 -  0:00",
        "Unknown!</td><td class=\"name\">1-1-2011 -  1:01",
        "Extraction</td><td class=\"name\">1-13-2012 - 10:00", // month 13
        "Unknown!</td><td class=\"name\">10-3-2012 - 24:00",   // hour 24
    };
    std::size_t at = 0;
    for (const char* e : expected) {
        const std::size_t found = report.find(e, at);
        ASSERT_NE(found, std::string::npos) << e;
        at = found + 1;
    }
    EXPECT_EQ(report.find("1-6-2012"), std::string::npos); // the eleventh is not read
}

TEST_F(AuditReportTest, AnAuditWithoutOptionalSegments) {
    const std::string audit =
        SealedText("DXS*VLM*VA*V0/6*1\nST*001*0001\nID1*77\nVA1*150*1\nEA3*1*120416*0940\nG85*@\n"
                   "SE*@*0001\nDXE*1*1\n",
                   "Audit0002.txt");
    const AuditReportOutcome r = BuildAuditReport(audit, options_);
    ASSERT_FALSE(r.message);
    const std::string report = ReadWholeFile(r.reportPath);
    EXPECT_TRUE(devsim::RunProgram({"xmllint", "--html", "--noout", r.reportPath}).has_value());
    // Without ID4: two decimals; missing fields print the zero without the user's separator.
    EXPECT_NE(report.find("<td class=\"name\">Paid sales value</td><td>0.00</td><td>1,50</td>"),
              std::string::npos);
    EXPECT_NE(report.find("<td class=\"name\">0.00</td></tr>\r\n<tr><th class=\"name\">Model"),
              std::string::npos); // BA101
    // Without CA15 the tube counts stay as placeholders and the total is the printed zero.
    EXPECT_NE(report.find("<td>CA1503</td>"), std::string::npos);
    EXPECT_NE(report.find("<td colspan=\"6\">0.00</td>"), std::string::npos);
    // No events: every row of the list is empty.
    EXPECT_EQ(Count(report, "<td class=\"name\"></td><td class=\"name\"></td>"), 10U);
}

TEST_F(AuditReportTest, EachFailureGivesItsMessage) {
    AuditReportOutcome r = BuildAuditReport(dir_.File("Audit9.txt"), options_);
    EXPECT_EQ(r.message, kIdsAuditCannotAccessFile);
    EXPECT_EQ(r.fileErrorCause, 2);
    EXPECT_TRUE(r.reportPath.empty());

    WriteWholeFile(dir_.File("empty.txt"), "");
    r = BuildAuditReport(dir_.File("empty.txt"), options_);
    EXPECT_EQ(r.message, kIdsAuditCannotAccessFile);
    EXPECT_FALSE(r.fileErrorCause);

    const std::string good = Sealed(cgtest::Fixture("Audit0001.in"), "Audit0001.txt");
    std::string damaged = ReadWholeFile(good);
    damaged.replace(damaged.find("CA10*20000"), 10, "CA10*20001");
    WriteWholeFile(dir_.File("bad.txt"), damaged);
    EXPECT_EQ(BuildAuditReport(dir_.File("bad.txt"), options_).message, kIdsAuditCorrupted);

    const std::string noEa3 = SealedText(
        "DXS*VLM*VA*V0/6*1\nST*001*0001\nID1*77\nEA3*1*120416\nG85*@\nSE*@*0001\nDXE*1*1\n",
        "noea3.txt");
    EXPECT_EQ(BuildAuditReport(noEa3, options_).message, kIdsCannotExtractIds);

    AuditReportOptions noTemplate = options_;
    noTemplate.pluginFolder = dir_.File("elsewhere");
    EXPECT_EQ(BuildAuditReport(good, noTemplate).message, kIdsCannotReadTemplate);
}

TEST(AuditReportName, KeepsOnlySafeCharactersOfTheAuditFields) {
    EXPECT_EQ(AuditReportFileName("/d/Audit0001.txt", "1234567", "120416", "0940"),
              "Audit0001-1234567-120416_0940.htm");
    EXPECT_EQ(AuditReportFileName("/d/a.b.txt", "../x/y", "12:04", "0 9"), "a.b-..xy-1204_0 9.htm");
    EXPECT_EQ(AuditReportFileName("/d/Audit", "1", "2", "3"), "-1-2_3.htm");
    EXPECT_EQ(AuditReportFileName("Audit7.txt", "<>\"|?*\x01\xE9", "", ""), "Audit7--_.htm");
}

// Runs `body` as an unprivileged user when the test runs as root (root writes anywhere);
// otherwise in this process. True when `body` returned true.
template <typename Body> bool AsUnprivilegedUser(Body body) {
    if (::geteuid() != 0) {
        return body();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reports are named after their audit's file, serial and reading time, so none is written
// again under the name of one killed in the middle of its write: the next report into the
// folder removes what the killed ones left.
TEST_F(AuditReportTest, AReportAfterKilledOnesLeavesNoTemporaryInTheFolder) {
    const std::string folder = plugin_ + "/Audit";
    for (const char* name : {"Audit0001.txt", "Audit0002.txt"}) {
        const std::string audit = Sealed(cgtest::Fixture("Audit0001.in"), name);
        ASSERT_TRUE(testsupport::KilledWhileWriting([&] { BuildAuditReport(audit, options_); }));
    }
    // Each killed one removed what the one before it left; the last one's stays.
    ASSERT_EQ(testsupport::TemporariesIn(folder).size(), 1u);

    const AuditReportOutcome r =
        BuildAuditReport(Sealed(cgtest::Fixture("Audit0001.in"), "Audit0003.txt"), options_);
    EXPECT_FALSE(r.message);
    EXPECT_EQ(r.reportPath, folder + "/Audit0003-1234567-120416_0940.htm");
    EXPECT_EQ(testsupport::TemporariesIn(folder), std::vector<std::string>{});
}

TEST_F(AuditReportTest, AnUnwritableAuditFolderSendsReportsToTheUserDataFolder) {
    const std::string audit = Sealed(cgtest::Fixture("Audit0001.in"), "Audit0001.txt");
    // Readable by everyone, writable by nobody but its owner (and not at all when not root).
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    ::chmod((plugin_ + "/Audit").c_str(), 0555);
    ::chmod(audit.c_str(), 0644);
    fs::create_directories(dir_.File("data"));
    ::chmod(dir_.File("data").c_str(), 0777);
    const std::string expected =
        dir_.File("data") + "/pantegra/Audit/Audit0001-1234567-120416_0940.htm";
    const bool ok = AsUnprivilegedUser([&] {
        const AuditReportOutcome r = BuildAuditReport(audit, options_);
        return !r.message && r.reportPath == expected &&
               ReadWholeFile(expected).find("Extraction") != std::string::npos;
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(fs::exists(plugin_ + "/Audit/Audit0001-1234567-120416_0940.htm"));

    // With the user's data folder unwritable too, nothing can be saved.
    ::chmod(dir_.File("data").c_str(), 0555);
    fs::remove_all(dir_.File("data") + "/pantegra");
    const bool failed = AsUnprivilegedUser(
        [&] { return BuildAuditReport(audit, options_).message == kIdsErrorSavingReport; });
    ::chmod(dir_.File("data").c_str(), 0755);
    ::chmod((plugin_ + "/Audit").c_str(), 0755);
    EXPECT_TRUE(failed);
}

} // namespace
