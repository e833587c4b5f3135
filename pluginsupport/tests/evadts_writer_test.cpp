// The EVA-DTS writer: byte-exact files for small sets, the element rules of every segment, and
// the file's life (whole or not at all, failures reported).
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "pluginsupport/EVADTSExp.h"
#include "temp_dir.h"
#include "testsupport/KillDuringWrite.h"

namespace {

// Resolves a golden file under data/evadts, from PANTEGRA_SOURCE_DIR when that is set and
// otherwise from the folder this source file was compiled from; with root "/src",
// DataFile("minimal.txt") gives "/src/pluginsupport/tests/data/evadts/minimal.txt".
std::string DataFile(const std::string& name) {
    const char* root = std::getenv("PANTEGRA_SOURCE_DIR");
    const std::filesystem::path base = root
                                           ? std::filesystem::path(root) / "pluginsupport" / "tests"
                                           : std::filesystem::path(__FILE__).parent_path();
    return (base / "data" / "evadts" / name).string();
}

// Local time in the tests is UTC, so EA3 dates are fixed.
class EvaDts : public ::testing::Test {
protected:
    void SetUp() override {
        // setenv alone is not enough: tzset makes the C library read TZ again, so the local-time
        // conversion behind WriteEA3 sees UTC in every test.
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    // Each test gets its own temporary folder, so checks on its entries prove that no temporary
    // file was left behind.
    TempDir dir_;
};

// 2026-12-12 14:30:15 UTC
constexpr std::int64_t kPressTime = 1797085815;

// A golden case pairs an expected file in data/evadts with the writer calls that must reproduce it
// byte for byte.
struct GoldenCase {
    const char* file;
    // The calls must end with a successful WriteDXE, because the target only appears once the file
    // is completed.
    std::function<void(CEVADTSExp&)> calls;
};

class EvaDtsGolden : public EvaDts, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(EvaDtsGolden, WritesTheFileByteForByte) {
    const GoldenCase& c = GetParam();
    const std::string path = dir_.File("out.txt");
    CEVADTSExp writer;
    // An assert, not an expect: on a writer that is not open every writer returns 0, which would
    // bury the real cause under false mismatches.
    ASSERT_TRUE(writer.Open(path));
    c.calls(writer);
    EXPECT_FALSE(writer.Failed());
    EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(DataFile(c.file)));
}

const GoldenCase kGolden[] = {
    {"minimal.txt",
     [](CEVADTSExp& w) {
         // Each writer returns 1 when its segment was written; this is the shortest complete file:
         // DXS, one set from ST to SE with one data segment and G85, then DXE.
         EXPECT_EQ(w.WriteDXS("VLM"), 1);
         EXPECT_EQ(w.WriteST(), 1);
         EXPECT_EQ(w.WriteVA1(100, 2, 3, 4), 1);
         EXPECT_EQ(w.WriteG85(), 1);
         EXPECT_EQ(w.WriteSE(), 1);
         EXPECT_EQ(w.WriteDXE(), 1);
     }},
    {"small_set.txt",
     [](CEVADTSExp& w) {
         w.WriteDXS("VLM");
         w.WriteST();
         // A negative number element is left empty, so -1 here writes no digits.
         w.WriteID1("VLM123456", "Tolvane", -1, "LOC-7", "123456", "MACH-0042");
         w.WriteID4(2, "EUR");
         w.WriteAM1("12.12.2026.1", "PanTegra", "1.0.0.0", "tech", "PROFESSIONAL");
         w.WriteVA1(123456789, -1, 42, 500);
         w.WriteVA3(0, 7);
         w.WriteCA2(-5, 100, 3);
         w.WriteCA3(1, 2, 3, 4, 5, 6);
         w.WriteCA8(10, 20);
         w.WriteCA11(50, 12);
         w.WriteCA14(500, 2);
         w.WriteDA2(300, 200, 4, "");
         w.WriteDA4(1000, 900, 0, "");
         w.WriteDA4(1000, 900, -1, "");
         w.WriteMA5_001_002(0, 0, "261210", 1500, 3, "");
         w.WriteMA5_005_006(0, "261201", 25, "");
         w.WriteMA5_007(1, 17, "261201", "261115");
         w.WritePA1("1", 150, "", -1, -1, -1, 0);
         w.WritePA2(12, 1800);
         w.WriteEA3(kPressTime, "PanTegra", "261201", "0830");
         w.WriteLA1(0, "1", 150, 12, -1);
         w.WriteG85();
         w.WriteSE();
         EXPECT_EQ(w.WriteDXE(), 1);
     }},
    {"two_sets.txt",
     [](CEVADTSExp& w) {
         // Two sets share one DXS and DXE, each set bracketed by its own ST and SE.
         w.WriteDXS("VLM");
         w.WriteST();
         w.WriteVA1(1, 2, 3, 4);
         w.WriteG85();
         w.WriteSE();
         w.WriteST();
         w.WriteCA8(5, 6);
         w.WriteG85();
         w.WriteSE();
         EXPECT_EQ(w.WriteDXE(), 1);
     }},
};

// Test names come from the file name without its extension and underscores: "small_set.txt"
// becomes "smallset".
INSTANTIATE_TEST_SUITE_P(Files, EvaDtsGolden, ::testing::ValuesIn(kGolden), [](const auto& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name;
});

// One segment written alone between Open and DXE: its result and its line.
struct RuleCase {
    // The rule's words also become the test's name.
    const char* rule;
    std::function<int(CEVADTSExp&)> call;
    // 0 means the segment is refused and writes no line, with lines then empty.
    int result;
    const char* lines; // the segment's line(s) without line ends, "\n" between two lines
};

const RuleCase kRules[] = {
    {"negative element left empty", [](CEVADTSExp& w) { return w.WriteVA1(5, -1, 7, 8); }, 1,
     "VA1*5***7***8*"},
    {"number longer than its width written whole",
     [](CEVADTSExp& w) { return w.WriteCA8(123456789, 2147483647); }, 1,
     "CA8*123456789*2147483647"},
    {"six-wide element written whole", [](CEVADTSExp& w) { return w.WritePA2(1234567, 0); }, 1,
     "PA2***1234567*0"},
    {"product of a 16-bit count and price exact",
     [](CEVADTSExp& w) { return w.WritePA2(65535, std::int64_t{65535} * 65535); }, 1,
     "PA2***65535*4294836225"},
    {"sum of two 32-bit counters exact",
     [](CEVADTSExp& w) {
         // The int64_t operand makes the sum 64-bit, 4294967295 + 4294967295 = 8589934590, instead
         // of wrapping in 32 bits.
         return w.WriteCA2(std::int64_t{4294967295U} + 4294967295U, -1, 4294967295U);
     },
     1, "CA2*8589934590***4294967295"},
    {"ID1 number above 2^32 written whole",
     [](CEVADTSExp& w) { return w.WriteID1("a", "b", 4294967296, "d", "e", "f"); }, 1,
     "ID1*a*b*4294967296*d*e*f"},
    {"unsigned always written", [](CEVADTSExp& w) { return w.WriteCA11(0, 4294967295U); }, 1,
     "CA11*0*4294967295*******"},
    {"CA14 has five elements", [](CEVADTSExp& w) { return w.WriteCA14(1000, 3); }, 1,
     "CA14*1000**3**"},
    {"ID1 without its last text writes nothing",
     [](CEVADTSExp& w) { return w.WriteID1("a", "b", 1, "d", "e", ""); }, 0, ""},
    {"ID1 number 0 left empty",
     [](CEVADTSExp& w) { return w.WriteID1("a", "b", 0, "d", "e", "f"); }, 1, "ID1*a*b**d*e*f"},
    {"ID1 number written whole",
     [](CEVADTSExp& w) { return w.WriteID1("a", "b", 123456, "d", "e", "f"); }, 1,
     "ID1*a*b*123456*d*e*f"},
    {"ID1 texts cut to their widths",
     [](CEVADTSExp& w) {
         // Each text is cut to its width: 24 digits to 20, 35 letters to 30, 13 digits to 12, 22
         // letters to 20.
         return w.WriteID1("123456789012345678901234", "b", -1, std::string(35, 'L'),
                           "1234567890123", "ABCDEFGHIJKLMNOPQRSTUV");
     },
     1,
     "ID1*12345678901234567890*b**LLLLLLLLLLLLLLLLLLLLLLLLLLLLLL*123456789012*"
     "ABCDEFGHIJKLMNOPQRST"},
    {"ID4 decimals 0 left empty", [](CEVADTSExp& w) { return w.WriteID4(0, "CHF"); }, 1,
     "ID4***CHF"},
    {"ID4 nine decimals", [](CEVADTSExp& w) { return w.WriteID4(9, "EUR"); }, 1, "ID4*9**EUR"},
    {"ID4 ten decimals refused", [](CEVADTSExp& w) { return w.WriteID4(10, "EUR"); }, 0, ""},
    {"ID4 two-letter currency refused", [](CEVADTSExp& w) { return w.WriteID4(2, "EU"); }, 0, ""},
    {"ID4 four-letter currency refused", [](CEVADTSExp& w) { return w.WriteID4(2, "EURO"); }, 0,
     ""},
    {"AM1 without its last text writes nothing",
     [](CEVADTSExp& w) { return w.WriteAM1("a", "b", "c", "d", ""); }, 0, ""},
    {"AM1 user name cut to 12",
     [](CEVADTSExp& w) { return w.WriteAM1("a", "b", "c", "technician-on-duty", "P"); }, 1,
     "AM1*a*b*c*technician-o*P"},
    {"PA1 without its id writes nothing",
     [](CEVADTSExp& w) { return w.WritePA1("", 1, "", 1, 1, 1, 0); }, 0, ""},
    {"PA1 flag 2 refused", [](CEVADTSExp& w) { return w.WritePA1("1", 1, "", 1, 1, 1, 2); }, 0, ""},
    {"PA1 id cut to 6, its third text whole",
     [](CEVADTSExp& w) {
         // "1234567" is cut to six characters, while 4000000000 is above the signed 32-bit range
         // and is still written whole.
         return w.WritePA1("1234567", 4000000000U, "a long product name", 1, -1, 33333, 1);
     },
     1, "PA1*123456*4000000000*a long product name*1**33333*1"},
    {"DA2 text present only when given",
     [](CEVADTSExp& w) { return w.WriteDA2(1, 2, -3, "0123456789ABCDEF"); }, 1,
     "DA2*1**2**0123456789AB"},
    {"DA4 text takes the place of the third number",
     [](CEVADTSExp& w) { return w.WriteDA4(1, 2, 3, "note"); }, 1, "DA4*1*2*note"},
    {"DA4 negative third number leaves no element",
     [](CEVADTSExp& w) { return w.WriteDA4(1, -2, -3, ""); }, 1, "DA4*1*"},
    {"LA1 byte written whole", [](CEVADTSExp& w) { return w.WriteLA1(255, "7", 0, -1, 6); }, 1,
     "LA1*255*7*0**6"},
    {"MA5 zero and empty left empty",
     [](CEVADTSExp& w) { return w.WriteMA5_003_004(0, 0, "", 5, 0, "261231"); }, 1,
     "MA5**VLM001*003****\nMA5**VLM001*004*5**261231*"},
    {"MA5 counter of 2^31 or more read as unsigned",
     [](CEVADTSExp& w) { return w.WriteMA5_001_002(-1, 1, "", 0, 0, ""); }, 1,
     "MA5**VLM001*001*4294967295*1**\nMA5**VLM001*002****"},
    {"MA5 005 writes an unsigned 0",
     [](CEVADTSExp& w) { return w.WriteMA5_005_006(0, "", 1912276171U, ""); }, 1,
     "MA5**VLM001*005*0**\nMA5**VLM001*006*1912276171**"},
    {"EA3 date and time of the moment in local time",
     [](CEVADTSExp& w) { return w.WriteEA3(kPressTime, "", "x", ""); }, 1,
     "EA3**261212*143015**x*****"},
    {"DXS needs three characters", [](CEVADTSExp& w) { return w.WriteDXS("VL"); }, 0, ""},
    {"DXS keeps three characters", [](CEVADTSExp& w) { return w.WriteDXS("VLMX"); }, 1,
     "DXS*VLM*VA*V0/6*1"},
    {"separator inside a text cannot add an element",
     [](CEVADTSExp& w) { return w.WriteAM1("a*b", "b", "c", "d", "e**"); }, 1, "AM1*a b*b*c*d*e  "},
    {"line break inside a text cannot end the segment",
     [](CEVADTSExp& w) { return w.WriteEA3(kPressTime, "x\r\nSE*1*0001", "", ""); }, 1,
     "EA3**261212*143015*x  SE 1 0001******"},
    {"texts are written in Windows-1252, cut by characters",
     [](CEVADTSExp& w) {
         // The literal is split because "\xAC123" would read the digits into the hex escape; the
         // seven-character UTF-8 id is cut to six characters, not six bytes, so "3" is dropped.
         return w.WritePA1("\xC3\xA9t\xC3\xA9\xE2\x82\xAC"
                           "123",
                           1, "Z\xC3\xBCrich", -1, -1, -1, 0);
     },
     1,
     "PA1*\xE9t\xE9\x80"
     "12*1*Z\xFCrich****0"},
    {"a character Windows-1252 lacks becomes ?",
     [](CEVADTSExp& w) { return w.WriteLA1(1, "\xE2\x86\x92x", 1, 1, 1); }, 1, "LA1*1*?x*1*1*1"},
};

// These overloads let gtest print a case by its rule or file name instead of dumping the struct's
// bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.rule;
}
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.file;
}

class EvaDtsRule : public EvaDts, public ::testing::WithParamInterface<RuleCase> {};

// Writes one segment, closes with DXE, then compares the whole file to the expected lines with CR
// LF line ends and the DXE line after them.
TEST_P(EvaDtsRule, WritesTheSegmentAsTheRuleSays) {
    const RuleCase& c = GetParam();
    const std::string path = dir_.File("rule.txt");
    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_EQ(c.call(writer), c.result) << c.rule;
    // Without a completed DXE the file would not be in place to read.
    ASSERT_EQ(writer.WriteDXE(), 1);
    std::string expected = c.lines;
    std::size_t pos = 0;
    // Each "\n" becomes "\r\n"; stepping past the two inserted characters keeps find from meeting
    // the same "\n" again and looping forever.
    while ((pos = expected.find('\n', pos)) != std::string::npos) {
        expected.replace(pos, 1, "\r\n");
        pos += 2;
    }
    // A refused segment writes no line, so no line end is added and the file holds only the DXE
    // line.
    if (!expected.empty()) {
        expected += "\r\n";
    }
    EXPECT_EQ(ReadWholeFile(path), expected + "DXE*1*0\r\n") << c.rule;
}

// Test names are the rule in camel case with non-alphanumerics dropped: "ID1 number above 2^32
// written whole" becomes "ID1NumberAbove232WrittenWhole".
INSTANTIATE_TEST_SUITE_P(Segments, EvaDtsRule, ::testing::ValuesIn(kRules), [](const auto& info) {
    std::string name;
    bool upper = true;
    for (const char ch : std::string(info.param.rule)) {
        // The cast to unsigned char keeps isalnum and toupper defined for bytes above 127.
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            name += upper ? static_cast<char>(std::toupper(ch)) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
});

// A writer never opened refuses every segment, yet Failed stays false: a refusal is not a failure,
// and no file is created.
TEST_F(EvaDts, WritersOnAClosedWriterWriteNothing) {
    CEVADTSExp writer;
    EXPECT_EQ(writer.WriteDXS("VLM"), 0);
    EXPECT_EQ(writer.WriteST(), 0);
    EXPECT_EQ(writer.WriteCA8(1, 2), 0);
    EXPECT_EQ(writer.WriteG85(), 0);
    EXPECT_EQ(writer.WriteSE(), 0);
    EXPECT_EQ(writer.WriteDXE(), 0);
    EXPECT_FALSE(writer.Failed());
    EXPECT_TRUE(dir_.Entries().empty());
}

// G85 and SE are refused without an ST, while DXE still completes the file with its single line.
TEST_F(EvaDts, TrailersNeedAStartedSet) {
    const std::string path = dir_.File("a.txt");
    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_EQ(writer.WriteG85(), 0);
    EXPECT_EQ(writer.WriteSE(), 0);
    EXPECT_EQ(writer.WriteDXE(), 1);
    EXPECT_EQ(ReadWholeFile(path), "DXE*1*0\r\n");
}

TEST_F(EvaDts, SecondOpenIsRefusedAndTheFirstFileStillCompletes) {
    const std::string first = dir_.File("first.txt");
    const std::string second = dir_.File("second.txt");
    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(first));
    writer.WriteDXS("VLM");
    // A second Open during a file returns false, creates nothing, and leaves the first file to
    // complete normally.
    EXPECT_FALSE(writer.Open(second));
    EXPECT_EQ(writer.WriteDXE(), 1);
    EXPECT_EQ(ReadWholeFile(first), "DXS*VLM*VA*V0/6*1\r\nDXE*1*0\r\n");
    EXPECT_FALSE(std::filesystem::exists(second));
    // The writer is used for one file: once done it neither writes nor opens again.
    EXPECT_EQ(writer.WriteCA8(1, 2), 0);
    EXPECT_FALSE(writer.Open(second));
}

// Open fails when the parent folder does not exist, and the writer then stays closed.
TEST_F(EvaDts, OpenFailsWhereNoFileCanBeCreated) {
    CEVADTSExp writer;
    EXPECT_FALSE(writer.Open(dir_.File("missing/dir/a.txt")));
    EXPECT_EQ(writer.WriteST(), 0);
}

TEST_F(EvaDts, RecordsTheDecimalPlacesOfID4) {
    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(dir_.File("a.txt")));
    // DecimalPlaces is 0 until an ID4 is accepted; the refused ID4 with a two-letter currency
    // keeps the earlier 3.
    EXPECT_EQ(writer.DecimalPlaces(), 0U);
    writer.WriteID4(3, "GBP");
    EXPECT_EQ(writer.DecimalPlaces(), 3U);
    writer.WriteID4(5, "GB");
    EXPECT_EQ(writer.DecimalPlaces(), 3U);
}

TEST_F(EvaDts, UnfinishedFileNeverReplacesTheTarget) {
    const std::string path = dir_.File("audit.txt");
    WriteWholeFile(path, "previous audit\r\n");
    {
        CEVADTSExp writer;
        ASSERT_TRUE(writer.Open(path));
        writer.WriteDXS("VLM");
        writer.WriteST();
        writer.WriteCA8(1, 2);
        EXPECT_EQ(ReadWholeFile(path), "previous audit\r\n");
    } // destroyed without DXE
    EXPECT_EQ(ReadWholeFile(path), "previous audit\r\n");
    // Only the target remains, so the partly written temporary file was removed too.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"audit.txt"});
}

TEST_F(EvaDts, CompletedFileReplacesTheTarget) {
    const std::string path = dir_.File("audit.txt");
    // The old content is longer than the new file, so an overwrite in place would leave its tail
    // and fail the comparison.
    WriteWholeFile(path, "previous audit, longer than the new one\r\n");
    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_EQ(writer.WriteDXE(), 1);
    EXPECT_EQ(ReadWholeFile(path), "DXE*1*0\r\n");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"audit.txt"});
}

// An export killed half-way leaves the previous export whole and its temporary file beside
// it; the next export of that file removes it.
TEST_F(EvaDts, NextExportRemovesWhatAKilledExportLeft) {
    const std::string path = dir_.File("audit.txt");
    WriteWholeFile(path, "previous audit\r\n");
    // Open to DXE runs inside the helper, which must report that the export was killed while
    // writing before the leftovers are checked.
    ASSERT_TRUE(testsupport::KilledWhileWriting([&] {
        CEVADTSExp writer;
        if (writer.Open(path)) {
            writer.WriteDXS("VLM");
            writer.WriteDXE();
        }
    }));
    EXPECT_EQ(ReadWholeFile(path), "previous audit\r\n");
    // Exactly one temporary file is left beside the untouched target.
    ASSERT_EQ(testsupport::TemporariesBeside(path).size(), 1u);

    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_EQ(writer.WriteDXE(), 1);
    // After a completed export only the target remains, so the next Open or DXE removed the old
    // temporary.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"audit.txt"});
}

// The export's folder moves away before the export ends (a disk pulled): the export fails and
// its temporary file does not stay in the folder, wherever that went.
TEST_F(EvaDts, FolderMovedDuringAnExportFailsAndLeavesNoTemporary) {
    std::filesystem::create_directory(dir_.File("disk"));
    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(dir_.File("disk/audit.txt")));
    EXPECT_EQ(writer.WriteDXS("VLM"), 1);
    // The folder is renamed while the file is open, between the first segment and DXE.
    std::filesystem::rename(dir_.File("disk"), dir_.File("moved"));
    EXPECT_EQ(writer.WriteDXE(), 0);
    EXPECT_TRUE(writer.Failed());
    // The moved folder is empty, so the failed export removed its temporary wherever the folder
    // went.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.File("moved")));
}

// A file-size limit makes the file system refuse bytes part-way, as a full disk does.
TEST_F(EvaDts, WriteFailureIsReportedAndLeavesTheTargetAlone) {
    const std::string path = dir_.File("audit.txt");
    WriteWholeFile(path, "previous audit\r\n");
    CEVADTSExp writer;
    ASSERT_TRUE(writer.Open(path));

    // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of a killed
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    EXPECT_EQ(writer.WriteDXS("VLM"), 1);
    EXPECT_EQ(writer.WriteST(), 1);
    int results = 0;
    for (int i = 0; i < 10; ++i) {
        results += writer.WriteAM1("version", "PanTegra", "1.0", "user", "PROFESSIONAL");
    }
    const int dxe = writer.WriteDXE();
    // The limit is restored before any check can stop the test, so later tests do not run under 64
    // bytes.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

    // Written bytes may be buffered, so the test only requires that some AM1 write reported
    // failure, not which one.
    EXPECT_LT(results, 10);
    EXPECT_EQ(dxe, 0);
    EXPECT_TRUE(writer.Failed());
    // The error text names the file, so the user can tell which export failed.
    EXPECT_NE(writer.ErrorText().find("audit.txt"), std::string::npos) << writer.ErrorText();
    EXPECT_EQ(ReadWholeFile(path), "previous audit\r\n");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"audit.txt"});
}

} // namespace
