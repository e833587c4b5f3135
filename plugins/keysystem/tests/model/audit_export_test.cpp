// The reader's audit as an EVA-DTS file: two whole files compared byte for byte with their
// fixtures (with and without the extended records), G85 checked by python's crcmod, the four
// bail cases, a 120-line reader, the currency and decimals of ID4, negative and large sums,
// the happy-hour date, the proposed file name and a file that cannot be created.
#include "audit_export_samples.h"

#include "files/AuditExport.h"
#include "harness/run_program.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace audit_export_test;
using tolvane::AuditDetailFigures;
using tolvane::AuditExportContext;

// Each test writes into its own temporary folder with TZ forced to UTC, so kMoment reads as
// 21:30:45 on 12-12-2026 in file names and dates.
class AuditEvaExport : public ::testing::Test {
protected:
    // The member tz_ has already set TZ before SetUp runs; tzset makes the C library reread it.
    void SetUp() override { ::tzset(); }
    void TearDown() override {
        // The earlier TZ is restored before tzset is called, so later tests see their own zone
        // again; calling tzset first would leave UTC cached.
        tz_.reset();
        ::tzset();
    }

    // The file written for the figures and context, whole.
    std::string Export(const AuditDetailFigures& f, const AuditExportContext& c) {
        const std::string path = dir_.File("audit.txt");
        const tolvane::AuditEvaOutcome out = tolvane::WriteAuditEvaFile(path, f, c);
        // A failed write is reported with its error, but the test still goes on to read whatever
        // is at the path.
        EXPECT_TRUE(out.written) << out.error;
        return testsupport::ReadWholeFile(path);
    }
    // Splits at CRLF only. Text after the last CRLF is dropped, so an empty file gives no lines.
    static std::vector<std::string> Lines(const std::string& file) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            lines.push_back(file.substr(start, end - start));
        }
        return lines;
    }
    static std::vector<std::string> Tagged(const std::string& file, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : Lines(file)) {
            // rfind from position 0 can only match at the start, so this keeps the lines that
            // begin with the prefix, in file order.
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::unique_ptr<testsupport::ScopedEnv> tz_ =
        std::make_unique<testsupport::ScopedEnv>("TZ", "UTC");
    testsupport::TempDir dir_;
};

TEST_F(AuditEvaExport, WholeFilesMatchTheirFixturesAndCrcmodAgreesWithG85) {
    AuditExportContext extended = SampleContext();
    extended.extendedEva = true;
    const struct {
        const char* fixture;
        AuditExportContext context;
    } cases[] = {{"audit_export_plain.txt", SampleContext()},
                 {"audit_export_extended.txt", extended}};
    // Each file is first compared whole with its fixture, then its G85 value is recomputed by a
    // separate program.
    for (const auto& c : cases) {
        const std::string file = Export(SampleFigures(), c.context);
        EXPECT_EQ(file,
                  testsupport::ReadWholeFile(std::string(KEYSYSTEM_TEST_DATA "/") + c.fixture))
            << c.fixture;

        const char* python = "/usr/bin/python3";
        // A missing crcmod counts as a failure, not a skip; only the CRC half of this case is
        // dropped.
        if (!devsim::RunProgram({python, "-c", "import crcmod.predefined"})) {
            ADD_FAILURE() << "python3-crcmod is needed (scripts/deps.sh)";
            continue;
        }
        const std::string path = dir_.File("check.txt");
        testsupport::WriteWholeFile(path, file);
        // The script takes the lines from the first "ST*" up to, but not including, the first
        // "G85*". It joins each with its CRLF, computes crcmod's "crc-16", and compares the result
        // with the G85 line as four uppercase hex digits, printing "ok" or both values.
        const auto out = devsim::RunProgram(
            {python, "-c",
             "import sys, crcmod.predefined\n"
             "lines = open(sys.argv[1], 'rb').read().split(b'\\r\\n')\n"
             "st = [l[:3] for l in lines].index(b'ST*')\n"
             "g85 = [l[:4] for l in lines].index(b'G85*')\n"
             "crc = crcmod.predefined.mkCrcFun('crc-16')(b''.join(l + b'\\r\\n' for l in "
             "lines[st:g85]))\n"
             "print('ok' if lines[g85] == b'G85*%04X' % crc else 'G85 %r, crcmod %04X' % "
             "(lines[g85], crc))\n",
             path});
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, "ok\n") << c.fixture;
    }
}

TEST_F(AuditEvaExport, TheFourBailCasesFillRecordsOneToFour) {
    AuditExportContext c = SampleContext();
    c.extendedEva = true;
    // Both zero: records 1 to 4 keep only the reset date. Keys without a total: all four stay
    // empty. A total without keys: records 3 and 4 are filled. A total with keys: records 1 and 2
    // are filled.
    const struct {
        std::uint32_t total;
        std::uint16_t keys;
        std::vector<std::string> lines;
    } cases[] = {
        {0,
         0,
         {"MA5**VLM001*001***260601*", "MA5**VLM001*002***260601*", "MA5**VLM001*003***260601*",
          "MA5**VLM001*004***260601*"}},
        {0,
         3,
         {"MA5**VLM001*001****", "MA5**VLM001*002****", "MA5**VLM001*003****",
          "MA5**VLM001*004****"}},
        {2500,
         0,
         {"MA5**VLM001*001****", "MA5**VLM001*002****", "MA5**VLM001*003*2500**260601*",
          "MA5**VLM001*004*2500**260601*"}},
        {2500,
         5,
         {"MA5**VLM001*001*2500*5*260601*", "MA5**VLM001*002*2500*5*260601*", "MA5**VLM001*003****",
          "MA5**VLM001*004****"}},
    };
    for (const auto& bail : cases) {
        AuditDetailFigures f = SampleFigures();
        f.handOver.bailTotal = bail.total;
        f.handOver.bailKeys = bail.keys;
        // The prefix matches the extended MA5 records numbered from 001 to 009. resize keeps the
        // first four, and pads with empty strings if fewer exist, so a missing record shows up as
        // a mismatch.
        std::vector<std::string> records = Tagged(Export(f, c), "MA5**VLM001*00");
        records.resize(4);
        EXPECT_EQ(records, bail.lines) << bail.total << " " << bail.keys;
    }
}

TEST_F(AuditEvaExport, A120LineReaderNumbersItsProductsAndPriceLists) {
    const std::string file = Export(SampleFigures(120), SampleContext());
    const std::vector<std::string> pa1 = Tagged(file, "PA1*");
    const std::vector<std::string> pa2 = Tagged(file, "PA2*");
    const std::vector<std::string> la1 = Tagged(file, "LA1*");
    ASSERT_EQ(pa1.size(), 240u);
    ASSERT_EQ(pa2.size(), 240u);
    ASSERT_EQ(la1.size(), 240u);
    for (std::size_t i = 0; i < 240; ++i) {
        // The check includes the star after the number, so "PA1*12*" cannot pass for "PA1*1*".
        EXPECT_EQ(pa1[i].substr(0, 4 + std::to_string(i + 1).size() + 1),
                  "PA1*" + std::to_string(i + 1) + "*");
    }
    // Line 120: cash 244.9 truncated, 120 sold; key 229, 2 sold; both lists number 1 to 120.
    EXPECT_EQ(pa1[119], "PA1*120*244*****0");
    // 120 sold at 244 gives 29280; the key entry below is 2 × 229 = 458.
    EXPECT_EQ(pa2[119], "PA2***120*29280");
    EXPECT_EQ(pa1[239], "PA1*240*229*****0");
    EXPECT_EQ(pa2[239], "PA2***2*458");
    // The fields are list (0 cash, 1 key), line, truncated price and sold count, as the prices 125
    // and 110 show.
    EXPECT_EQ(la1[0], "LA1*0*1*125*1*");
    EXPECT_EQ(la1[119], "LA1*0*120*244*120*");
    EXPECT_EQ(la1[120], "LA1*1*1*110*2*");
    EXPECT_EQ(la1[239], "LA1*1*120*229*2*");
    // PA pairs alternate, and the file's sums count all 120 lines.
    const std::vector<std::string> lines = Lines(file);
    const auto first = std::find(lines.begin(), lines.end(), pa1[0]);
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*(first + 1), pa2[0]);
    // 5007 is counter 5's total, 5 × 1000 + 7, and 501 is its partial, 5 × 100 + 1.
    EXPECT_EQ(Tagged(file, "VA1*")[0], "VA1*5007**501*7500***17*"); // 7260 + 240 sales
}

// EUR with 2 decimals gives "ID4*2**EUR", and 0 decimals leaves that field empty. A currency that
// is not three letters, or 10 decimals, removes the ID4 record altogether, which the empty
// expectation checks.
TEST_F(AuditEvaExport, Id4NeedsAThreeLetterCurrencyAndLeavesNoDecimalsEmpty) {
    const struct {
        const char* currency;
        std::uint8_t decimals;
        std::vector<std::string> id4;
    } cases[] = {{"EUR", 2, {"ID4*2**EUR"}},
                 {"EUR", 0, {"ID4***EUR"}},
                 {"EURO", 2, {}},
                 {"", 2, {}},
                 {"CHF", 10, {}}};
    for (const auto& c : cases) {
        AuditExportContext context = SampleContext();
        context.identification.currencyText = c.currency;
        AuditDetailFigures f = SampleFigures();
        f.handOver.currencyDecimals = c.decimals;
        EXPECT_EQ(Tagged(Export(f, context), "ID4*"), c.id4) << c.currency;
    }
}

TEST_F(AuditEvaExport, NegativeDifferencesStayEmptyAndLargeCountersAreWrittenWhole) {
    AuditDetailFigures f = SampleFigures();
    // More loaded on keys than came in: the cash differences are negative.
    f.handOver.partialCounters[2] = 1000000;
    f.handOver.totalCounters[2] = 1000000;
    // A total sale of 2^31 and more, and a free-key total at the 32-bit limit.
    f.handOver.totalCounters[4] = 3000000000u;
    f.handOver.totalCounters[11] = 4294967295u;
    f.handOver.totalCounters[0] = 4294967295u;
    f.handOver.totalCounters[1] = 4294967295u;
    const std::string file = Export(f, SampleContext());
    // The first field is total 1 plus total 2 minus total 3: 4294967295 + 4294967295 − 1000000 =
    // 8588934590, beyond 32 bits and written in full.
    EXPECT_EQ(Tagged(file, "CA2*")[0], "CA2*8588934590***6"); // totals: 2 x (2^32 - 1) - 10^6
    // Now 1007 + 2007 − 1000000 is negative, so the field is left empty rather than written with a
    // sign.
    f.handOver.totalCounters[0] = 1007;
    f.handOver.totalCounters[1] = 2007;
    const std::string negative = Export(f, SampleContext());
    EXPECT_EQ(Tagged(negative, "CA2*")[0], "CA2****6");
    // This check and the two below read the first export, made before the totals were lowered.
    // Counter 5's total of 3000000000 is written unsigned, and the sales are 1 + 2 + 3 cash plus 3
    // × 2 key = 12.
    EXPECT_EQ(Tagged(file, "VA1*")[0], "VA1*3000000000**501*12***17*");
    // Counter 12's total at the 32-bit limit, next to its partial of 12 × 100 + 1 = 1201.
    EXPECT_EQ(Tagged(file, "VA3*")[0], "VA3*4294967295**1201*");
    // The partials of counters 1 and 2 come first (101 + 201 = 302, then 201 and 101). The totals
    // follow the same pattern: 2 × 4294967295 = 8589934590.
    EXPECT_EQ(Tagged(file, "CA3*")[0], "CA3*302*201**101*8589934590*4294967295**4294967295");
}

TEST_F(AuditEvaExport, AHappyHourResetOnTheFifthEndsItsDateInZeroFive) {
    AuditExportContext c = SampleContext();
    c.extendedEva = true;
    const std::vector<std::string> records = Tagged(Export(SampleFigures(), c), "MA5**VLM001*00");
    ASSERT_EQ(records.size(), 10u);
    // Record 007 carries happyHour1 (10) with the partial reset date 260703. The 008 records carry
    // 10 and 7 with the happy-hour reset date, written as year, month and zero-padded day: 26, 11,
    // 05.
    EXPECT_EQ(records[6], "MA5**VLM001*007*1*10*260703*");
    EXPECT_EQ(records[7], "MA5**VLM001*008*1*10*261105*");
    EXPECT_EQ(records[9], "MA5**VLM001*008*2*7*261105*");
}

TEST_F(AuditEvaExport, TheProposedNameIsTheMomentOfThePressAndASafeFileName) {
    AuditExportContext c = SampleContext();
    // The reader serial comes first, then 789, then the text for the middle word, then the moment
    // as day-month-year-hourminute.
    EXPECT_EQ(tolvane::AuditEvaFileName(c), "Tolvane 123456_789 AuditReport 12-12-2026-2130");
    // Sixty seconds later, the name moves on to the next minute.
    c.moment += 60;
    EXPECT_EQ(tolvane::AuditEvaFileName(c), "Tolvane 123456_789 AuditReport 12-12-2026-2131");
    // The largest 32-bit serial is written in full.
    c.identification.readerSerial = 4294967295u;
    // Replacing the text under id 61314 changes the middle word. The slashes, the bar, the angle
    // brackets and the star are dropped, while the dots stay.
    c.texts = [](std::uint32_t id) {
        return id == 61314 ? std::string("../Audit/Report|<x>*") : EnglishText(id);
    };
    EXPECT_EQ(tolvane::AuditEvaFileName(c),
              "Tolvane 4294967295_789 ..AuditReportx 12-12-2026-2131");
}

TEST_F(AuditEvaExport, AFileThatCannotBeCreatedIsNotWrittenAndSaysWhy) {
    // The folder "gone" is never created, so the file cannot be opened.
    const std::string path = dir_.File("gone/audit.txt");
    const tolvane::AuditEvaOutcome out =
        tolvane::WriteAuditEvaFile(path, SampleFigures(), SampleContext());
    EXPECT_FALSE(out.written);
    // The error has to name the file it failed on.
    EXPECT_NE(out.error.find("audit.txt"), std::string::npos) << out.error;
    // A path with nothing at it is read back as empty text.
    EXPECT_TRUE(testsupport::ReadWholeFile(path).empty());
}

// The exports are named with the minute of their press, so none is ever written again under
// the name of one killed in the middle of its write: the next export into the folder removes
// what the killed ones left, wherever they were cut.
TEST_F(AuditEvaExport, AnExportAfterKilledOnesLeavesNoTemporaryInTheFolder) {
    AuditExportContext c = SampleContext();
    // Each export is killed at a different point of its write. The moment moves on a minute each
    // time, so every one gets its own name.
    for (const unsigned long cut : {1ul, 100ul, 500ul}) {
        const std::string path = dir_.File(tolvane::AuditEvaFileName(c) + ".txt");
        ASSERT_TRUE(testsupport::KilledWhileWriting(
            [&] { tolvane::WriteAuditEvaFile(path, SampleFigures(), c); }, cut));
        c.moment += 60;
    }
    // Each killed one removed what the one before it left; the last one's stays.
    ASSERT_EQ(testsupport::TemporariesIn(dir_.Path()).size(), 1u);

    const std::string path = dir_.File(tolvane::AuditEvaFileName(c) + ".txt");
    EXPECT_TRUE(tolvane::WriteAuditEvaFile(path, SampleFigures(), c).written);
    // After one complete export, no temporary remains and the folder holds only the new file.
    EXPECT_EQ(testsupport::TemporariesIn(dir_.Path()), std::vector<std::string>{});
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{tolvane::AuditEvaFileName(c) + ".txt"});
}

} // namespace
