// EVA-DTS export of audit records: the file name, every segment in order with "ExtendedEVA"
// off and on, the currency line, the product numbering and exact sums. Every file is read
// back by an independent Python reader that checks its framing, G85 and SE.
#include "files/AuditExport.h"
#include "record_builder.h"

#include "harness/run_program.h"
#include "testsupport/Files.h"
#include "testsupport/KillDuringWrite.h"
#include "testsupport/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace tallivon::test {
namespace {

using devsim::SampleAudit;
using devsim::SimAudit;
using Lines = std::vector<std::string>;

// The reader runs under this fixed interpreter path. SetUp skips every test in the fixture when
// that interpreter cannot import crcmod, so a missing tool never shows up as a failed export.
constexpr const char* kPython = "/usr/bin/python3";

class AuditExport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!devsim::RunProgram({kPython, "-c", "import crcmod.predefined"})) {
            GTEST_SKIP() << "python3 with crcmod (python3-crcmod) is not installed";
        }
        // These values reach the AM1 line of every file: key 1001, date 05-03-2011 with day and
        // month padded to two digits, and user tech, as SampleHead expects.
        context.keySerial = 1001;
        context.keyDay = 5;
        context.keyMonth = 3;
        context.keyYear = 2011;
        context.userName = "tech";
        context.currencyFile = dir.File("currencies.txt");
        // The audit's currency byte picks one of these lines, counting from 0;
        // CurrencyLineGivesId4 shows what each index yields.
        testsupport::WriteWholeFile(context.currencyFile, "EUR\r\nEURO\r\nUSD\r\n");
    }

    // The file's data segments as the independent reader sees them (it fails the test when
    // the framing, G85 or SE is wrong).
    Lines Export(const HJAuditRecord& record) {
        std::string path;
        // Because these are EXPECTs, Export still returns a list after a failure. When the reader
        // refuses the file, value_or leaves the list empty, and that empty list then fails the
        // caller's comparison too.
        EXPECT_TRUE(ExportAuditRecord(record, context, dir.Path(), &path));
        const auto out =
            devsim::RunProgram({kPython, DATAKEY_TEST_SCRIPTS "/evadts_reader.py", path});
        EXPECT_TRUE(out.has_value()) << "the reader refused " << path;
        Lines lines;
        std::istringstream in(out.value_or(""));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    static Lines With(const Lines& lines, const std::string& tag) {
        Lines out;
        for (const auto& l : lines) {
            // rfind at position 0 is a prefix test. The added '*' keeps With(lines, "CA1") from
            // also taking the CA11 lines.
            if (l.rfind(tag + "*", 0) == 0) {
                out.push_back(l);
            }
        }
        return out;
    }

    testsupport::TempDir dir;
    AuditExportContext context;
};

// The 12 and the 345 reappear in ID1 and in the file names. The second argument gives ten product
// lines, which SampleTail(10) lays out.
SimAudit Sample() {
    SimAudit a = SampleAudit(12, 10);
    a.machineSerial = 345;
    return a;
}

// The data segments of Sample() before the manufacturer records and after them.
Lines SampleHead(bool extended) {
    // ID1's element 4 holds 17, the sample's machine number;
    // RecordsOfOneNameInOneExportEachGetTheirOwnFile overrides it.
    Lines l{"ID1*VLM12*Tolvane**17*12*345", "ID4*2**EUR",
            // The fifth element holds 20 characters.
            "AM1*1001*Tallivon*05-03-2011*tech*PanTegra PROFESSIONA", "VA1*500012**5012*235***55*",
            "VA3*1000012**10012*", "CA2*12**12*145", "CA3*3024*2012**1012*300024*200012**100012",
            "CA8*6012*600012"};
    // Coin i, counting from 0, has value 5(i+1) and count 2i, so the third line is
    // CA11*15*4*******. Seven note lines follow with the count in element 3, for example
    // CA14*1500**3**.
    for (int i = 0; i < 15; ++i) {
        l.push_back("CA11*" + std::to_string(5 * (i + 1)) + "*" + std::to_string(2 * i) +
                    "*******");
    }
    for (int i = 0; i < 7; ++i) {
        l.push_back("CA14*" + std::to_string(500 * (i + 1)) + "**" + std::to_string(i + 1) + "**");
    }
    l.push_back("DA2*400012**4012*90");
    // With the switch off, DA4 carries the loaded-on-key counts alone and ends in 0. With it on,
    // the bonus of MA5 records 005 and 006 is added: 300012 + 800012 = 1100024 and 3012 + 8012 =
    // 11024, and the partial bonus 8012 replaces the 0.
    if (!extended) {
        l.push_back("DA4*300012*3012*0");
        return l;
    }
    // Records 007 and 008 come twice, once for each vend counter. Records 001 and 002 carry the
    // precharge value 2500 and 5 keys, while 003 and 004 carry nothing.
    l.insert(l.end(),
             {"DA4*1100024*11024*8012", "MA5**VLM001*001*2500*5*110228*",
              "MA5**VLM001*002*2500*5*110228*", "MA5**VLM001*003****", "MA5**VLM001*004****",
              "MA5**VLM001*005*8012*120504*", "MA5**VLM001*006*800012*100101*",
              "MA5**VLM001*007*1*22*110102*", "MA5**VLM001*008*1*22*110102*",
              "MA5**VLM001*007*2*33*110102*", "MA5**VLM001*008*2*33*110102*"});
    return l;
}

// Cash product i, counting from 0, has price 50+10i and sales 3i+1; key product i has price 45+10i
// and sales 2i. PA2's last element is sales times price, so cash product 2 gives PA2***4*240. In
// PA1 the key products are numbered from keyIdBase+1, while LA1 numbers both groups from 1 and
// marks them 0 or 1.
Lines SampleTail(int keyIdBase) {
    Lines l;
    for (int i = 0; i < 10; ++i) {
        const int cash = 3 * i + 1;
        const int price = 50 + 10 * i;
        l.push_back("PA1*" + std::to_string(i + 1) + "*" + std::to_string(price) + "*****0");
        l.push_back("PA2***" + std::to_string(cash) + "*" + std::to_string(cash * price));
    }
    for (int i = 0; i < 10; ++i) {
        const int sold = 2 * i;
        const int price = 45 + 10 * i;
        l.push_back("PA1*" + std::to_string(keyIdBase + i + 1) + "*" + std::to_string(price) +
                    "*****0");
        l.push_back("PA2***" + std::to_string(sold) + "*" + std::to_string(sold * price));
    }
    l.push_back("EA3**110305*090703*Tallivon*120504*030201****");
    for (int i = 0; i < 10; ++i) {
        l.push_back("LA1*0*" + std::to_string(i + 1) + "*" + std::to_string(50 + 10 * i) + "*" +
                    std::to_string(3 * i + 1) + "*");
    }
    for (int i = 0; i < 10; ++i) {
        l.push_back("LA1*1*" + std::to_string(i + 1) + "*" + std::to_string(45 + 10 * i) + "*" +
                    std::to_string(2 * i) + "*");
    }
    return l;
}

Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// auditDate runs second, minute, hour, day, month, year. {3,7,9,5,3,11} therefore becomes "
// 5-03-2011_ 9. 7. 3": the day and the time are padded with blanks, the month with a zero, and
// 2000 is added to the year.
TEST_F(AuditExport, FileNameHasItsBlanks) {
    SimAudit a = SampleAudit(12, 1);
    a.machineSerial = 345;
    a.auditDate = {3, 7, 9, 5, 3, 11};
    const HJAuditRecord r = RecordOf(a);
    EXPECT_EQ(AuditExportFileName(r, "AuditReport"),
              "Tolvane_12_345_AuditReport_ 5-03-2011_ 9. 7. 3.txt");
    // A translated name cannot lead the file out of its folder.
    EXPECT_EQ(AuditExportFileName(r, "../x"), "Tolvane_12_345_..x_ 5-03-2011_ 9. 7. 3.txt");
    std::string path;
    ASSERT_TRUE(ExportAuditRecord(r, context, dir.Path(), &path));
    EXPECT_EQ(path, dir.File("Tolvane_12_345_AuditReport_ 5-03-2011_ 9. 7. 3.txt"));
    const std::string file = testsupport::ReadWholeFile(path);
    // The file opens with the DXS header and its CR LF, 19 bytes in all.
    EXPECT_EQ(file.substr(0, 19), "DXS*VLM*VA*V0/6*1\r\n");
}

TEST_F(AuditExport, EverySegmentInOrderExtendedOff) {
    // Ten product lines: 10 cash and 10 key PA1/PA2 pairs, 20 LA1 lines.
    EXPECT_EQ(Export(RecordOf(Sample())), Concat(SampleHead(false), SampleTail(10)));
}

TEST_F(AuditExport, EverySegmentInOrderExtendedOn) {
    context.extendedEva = true;
    EXPECT_EQ(Export(RecordOf(Sample())), Concat(SampleHead(true), SampleTail(10)));
}

// With model TLEE the key products' PA1 numbers start at 121 instead of 11. The cash products and
// every LA1 line keep their numbers.
TEST_F(AuditExport, TleeNumbersKeyProductsFrom121) {
    SimAudit a = Sample();
    a.model = "TLEE";
    EXPECT_EQ(Export(RecordOf(a)), Concat(SampleHead(false), SampleTail(120)));
}

// The currency byte indexes the lines EUR, EURO, USD. Bytes 0 and 2 give an ID4 line; bytes 1 and
// 3 give none, and neither does a missing file. The decimals fill element 1, which stays empty at
// 0.
TEST_F(AuditExport, CurrencyLineGivesId4) {
    const struct {
        std::uint8_t currency;
        std::uint8_t decimals;
        bool missingFile;
        const char* id4; // "" for no ID4 line
    } cases[] = {
        {0, 2, false, "ID4*2**EUR"}, {0, 0, false, "ID4***EUR"}, {1, 2, false, ""},
        {2, 3, false, "ID4*3**USD"}, {3, 2, false, ""},          {0, 2, true, ""},
    };
    for (const auto& c : cases) {
        SimAudit a = SampleAudit(1, 1);
        a.currency = c.currency;
        a.decimals = c.decimals;
        if (c.missingFile) {
            // The fixture's context keeps this file name for the rest of the loop, so the
            // missing-file case has to stay last.
            context.currencyFile = dir.File("none.txt");
        }
        const Lines id4 = With(Export(RecordOf(a)), "ID4");
        EXPECT_EQ(id4, std::string(c.id4).empty() ? Lines{} : Lines{c.id4})
            << int(c.currency) << " " << int(c.decimals);
    }
}

// MA5 records 001 and 002 carry the value and the key count only when both are non-zero. Records
// 003 and 004 carry the value only when there are no keys. With both at zero, all four hold just
// the date 110228.
TEST_F(AuditExport, BailRecordsFollowKeysAndValue) {
    context.extendedEva = true;
    const struct {
        std::uint16_t keys;
        std::uint32_t value;
        Lines ma5;
    } cases[] = {
        {0,
         0,
         {"MA5**VLM001*001***110228*", "MA5**VLM001*002***110228*", "MA5**VLM001*003***110228*",
          "MA5**VLM001*004***110228*"}},
        {5,
         2500,
         {"MA5**VLM001*001*2500*5*110228*", "MA5**VLM001*002*2500*5*110228*", "MA5**VLM001*003****",
          "MA5**VLM001*004****"}},
        {5,
         0,
         {"MA5**VLM001*001****", "MA5**VLM001*002****", "MA5**VLM001*003****",
          "MA5**VLM001*004****"}},
        {0,
         2500,
         {"MA5**VLM001*001****", "MA5**VLM001*002****", "MA5**VLM001*003*2500**110228*",
          "MA5**VLM001*004*2500**110228*"}},
    };
    for (const auto& c : cases) {
        SimAudit a = SampleAudit(1, 1);
        a.prechargeKeys = c.keys;
        a.precharge = c.value;
        const Lines ma5 = With(Export(RecordOf(a)), "MA5");
        // There are always ten MA5 lines here: records 001 to 008, with 007 and 008 written twice.
        ASSERT_EQ(ma5.size(), 10u);
        EXPECT_EQ(Lines(ma5.begin(), ma5.begin() + 4), c.ma5) << c.keys << " " << c.value;
    }
}

TEST_F(AuditExport, SumsAndProductsAreExact) {
    SimAudit a = SampleAudit(1, 2);
    a.cashSales = {65535, 65535};
    a.cashPrices = {65535, 1};
    a.keySales = {65535, 0};
    a.keyPrices = {65535, 0};
    a.total[0] = 0xFFFFFFFF; // notes
    a.total[1] = 0xFFFFFFFF; // coins
    a.total[2] = 1;          // loaded on key
    a.partial[0] = 5;
    a.partial[1] = 5;
    a.partial[2] = 11; // more loaded than taken: no wrapped number, an empty element
    a.vends = {0, 0xFFFFFFFF, 0xFFFFFFFF};
    const Lines lines = Export(RecordOf(a));
    // Element 1 is notes plus coins less the amount loaded: 2 × 4294967295 − 1 = 8589934589.
    // Element 3 would be 5 + 5 − 11, so it is left empty. Element 4 sums the cash sales: 65535 +
    // 65535 = 131070.
    EXPECT_EQ(With(lines, "CA2"), Lines{"CA2*8589934589***131070"});
    // The partials come first: 10, with coins in element 2 and notes in element 4. Then the total
    // 8589934590, followed by the coin total and the note total.
    EXPECT_EQ(With(lines, "CA3"), Lines{"CA3*10*5**5*8589934590*4294967295**4294967295"});
    // 196605 is all sales, 65535 × 3, and 8589934590 is the two vend counters added together.
    EXPECT_EQ(With(lines, "VA1")[0], "VA1*" + std::to_string(a.total[4]) + "**" +
                                         std::to_string(a.partial[4]) + "*196605***8589934590*");
    const Lines pa2 = With(lines, "PA2");
    ASSERT_EQ(pa2.size(), 4u);
    // 65535 × 65535 = 4294836225, still within 32 bits. The second cash line has price 1, so its
    // value equals its count.
    EXPECT_EQ(pa2[0], "PA2***65535*4294836225");
    EXPECT_EQ(pa2[1], "PA2***65535*65535");
    EXPECT_EQ(pa2[2], "PA2***65535*4294836225");
}

// With no product lines the PA and LA segments disappear, but a single EA3 line remains.
TEST_F(AuditExport, NoProductLinesNoProductSegments) {
    const Lines lines = Export(RecordOf(SampleAudit(1, 0)));
    EXPECT_TRUE(With(lines, "PA1").empty());
    EXPECT_TRUE(With(lines, "PA2").empty());
    EXPECT_TRUE(With(lines, "LA1").empty());
    EXPECT_EQ(With(lines, "EA3").size(), 1u);
}

TEST_F(AuditExport, UnwritableFolderReportsFailure) {
    if (::geteuid() == 0) {
        // Root writes anywhere; a folder that does not exist fails for everyone.
        EXPECT_FALSE(ExportAuditRecord(RecordOf(SampleAudit(1, 1)), context, dir.File("none")));
        return;
    }
    const std::string folder = dir.File("locked");
    // Mode 0500 lets the owner read and enter the folder but not create files in it.
    ASSERT_EQ(::mkdir(folder.c_str(), 0500), 0);
    EXPECT_FALSE(ExportAuditRecord(RecordOf(SampleAudit(1, 1)), context, folder));
    EXPECT_FALSE(ExportAuditRecord(RecordOf(SampleAudit(1, 1)), context, dir.File("none")));
}

// The files are named with the second of their audit: the next export into the folder removes
// what exports killed in the middle of their write left, whichever records they were.
TEST_F(AuditExport, AnExportAfterKilledOnesLeavesNoTemporaryInTheFolder) {
    SimAudit audit = SampleAudit(12, 3);
    // Each round kills an export at a different cut of its write. It then moves the audit on by
    // one second, so the next round writes a different record's file.
    for (const unsigned long cut : {1ul, 100ul, 500ul}) {
        ASSERT_TRUE(testsupport::KilledWhileWriting(
            [&] { ExportAuditRecord(RecordOf(audit), context, dir.Path()); }, cut));
        ++audit.auditDate[0];
    }
    // Each killed one removed what the one before it left; the last one's stays.
    ASSERT_EQ(testsupport::TemporariesIn(dir.Path()).size(), 1u);

    std::string path;
    EXPECT_TRUE(ExportAuditRecord(RecordOf(audit), context, dir.Path(), &path));
    EXPECT_EQ(testsupport::TemporariesIn(dir.Path()), Lines{});
    EXPECT_EQ(dir.Entries(),
              (Lines{AuditExportFileName(RecordOf(audit), "AuditReport"), "currencies.txt"}));
}

// One download can hold two audits of one machine within one second. Each gets its own file:
// the first the usual name, the next that name with "_2" (then "_3") before ".txt". Exporting
// the same download again replaces those files and adds none.
TEST_F(AuditExport, RecordsOfOneNameInOneExportEachGetTheirOwnFile) {
    SimAudit audit = SampleAudit(12, 1);
    audit.machineSerial = 345;
    audit.auditDate = {3, 7, 9, 5, 3, 11};
    std::vector<HJAuditRecord> download;
    // The three records differ only in machine number, 1 to 3, so all of them share one file name.
    for (std::uint16_t machine : {1, 2, 3}) {
        audit.machineNumber = machine;
        download.push_back(RecordOf(audit));
    }
    const std::string base = "Tolvane_12_345_AuditReport_ 5-03-2011_ 9. 7. 3";
    const Lines expected = {base + ".txt", base + "_2.txt", base + "_3.txt"};
    for (int round = 0; round < 2; ++round) {
        // A fresh AuditExportNames in each round stands for a new export of the same download.
        // That export reuses the three names and overwrites the files instead of going on to _4.
        AuditExportNames names;
        for (std::size_t r = 0; r < download.size(); ++r) {
            std::string path;
            ASSERT_TRUE(ExportAuditRecord(download[r], context, dir.Path(), &path, &names));
            EXPECT_EQ(path, dir.File(expected[r]));
        }
        Lines files = dir.Entries();
        std::erase(files, "currencies.txt");
        EXPECT_EQ(files, expected) << "round " << round;
        // ID1's element 4 holds the machine number. This checks that each numbered file holds the
        // matching record, not merely that three files exist.
        for (std::size_t r = 0; r < download.size(); ++r) {
            EXPECT_NE(testsupport::ReadWholeFile(dir.File(expected[r]))
                          .find("ID1*VLM12*Tolvane**" + std::to_string(r + 1) + "*12*345"),
                      std::string::npos)
                << expected[r];
        }
    }
}

} // namespace
} // namespace tallivon::test
