// The audit reader: its CRC against crcmod and the published check values, the structural
// check of a transaction set, and the look-ups the report makes.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "cg_test_util.h"
#include "files/EvaDtsAuditFile.h"
#include "files/EvaDtsCrc.h"
#include "pluginsupport/Crc16.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

namespace {

using namespace cambiora;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Builds a fresh parameter set with the chosen reflection, makes its table before feeding
// (Crc16Feed reads that table), feeds every byte once and returns the value the parameters hold
// afterwards, with no final step applied here.
std::uint16_t Crc(std::string_view bytes, bool reflected) {
    Crc16Params p;
    p.reflected = reflected;
    Crc16MakeTable(p);
    Crc16Feed(p, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return p.value;
}

// The default Crc16Params acts as reflected: table entry 1 is 0xC0C1 until `reflected` is cleared,
// after which it is 0x8005, and the nine check digits give 0xBB3D and 0xFEE8 respectively.
TEST(EvaDtsCrc, CheckValuesOfBothReflections) {
    EXPECT_EQ(Crc("123456789", true), 0xBB3D);
    EXPECT_EQ(Crc("123456789", false), 0xFEE8);
    // The bit order is mirrored, so 0xC4 = 11000100 becomes 00100011 = 0x23.
    EXPECT_EQ(ReverseBits8(0x01), 0x80);
    EXPECT_EQ(ReverseBits8(0xC4), 0x23);
    Crc16Params p;
    EXPECT_EQ(Crc16MakeTableEntry(1, p), 0xC0C1); // the reflected table of 0xA001
    p.reflected = false;
    EXPECT_EQ(Crc16MakeTableEntry(1, p), 0x8005);
}

TEST(EvaDtsCrc, AgreesWithCrcmodAndTheSupportLibrary) {
    ASSERT_TRUE(cgtest::HaveCrcmod()) << "python3-crcmod is needed (scripts/deps.sh)";
    std::string bytes;
    // The byte values follow (i*37+11) mod 256, so i=0 gives 11 and i=1 gives 48; all 300 values
    // are fixed, so both sides see the same input on every run.
    for (int i = 0; i < 300; ++i) {
        bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    testsupport::TempDir dir;
    WriteWholeFile(dir.File("bytes.bin"), bytes);
    // The inline script reads the file written just above, named as its first argument, and prints
    // crcmod's predefined "crc-16" as four upper-case hex digits and a newline.
    const auto out = devsim::RunProgram({cgtest::kPython, "-c",
                                         "import sys, crcmod.predefined\n"
                                         "f = crcmod.predefined.mkCrcFun('crc-16')\n"
                                         "print('%04X' % f(open(sys.argv[1], 'rb').read()))\n",
                                         dir.File("bytes.bin")});
    ASSERT_TRUE(out.has_value());
    char mine[8];
    // "%04X\n" matches print's trailing newline; eight characters hold four digits, the newline
    // and the terminator.
    std::snprintf(mine, sizeof mine, "%04X\n", Crc(bytes, true));
    EXPECT_EQ(*out, mine);
    // The one-call Crc16Update starting from 0 must give the same value as the table path with
    // reflection.
    EXPECT_EQ(Crc(bytes, true),
              Crc16Update(0, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A lower-case letter still takes its position but adds nothing, so "1a2B" reads as 1,0,2,B =
// 0x102B; a fifth leading digit stays in the int, and "11A2B" masked to 16 bits is 0x1A2B.
TEST(EvaDtsCrc, HexTextCountsEveryPosition) {
    EXPECT_EQ(HexTextToInt("1a2B"), 0x102B);
    EXPECT_EQ(HexTextToInt("11A2B") & 0xFFFF, 0x1A2B);
    EXPECT_EQ(HexTextToInt("BB3D"), 0xBB3D);
    EXPECT_EQ(HexTextToInt(""), 0);
    EXPECT_EQ(HexTextToInt("FFFFFFFFF"), -1); // wraps at 32 bits
}

// A transaction set whose G85 and SE count a script computes.
class Validation : public ::testing::Test {
protected:
    // Writes the body with its "@" placeholders, lets audit_seal.py fill in G85 and the SE count
    // using the chosen line ends ("crlf" by default, "lf" otherwise), and returns the sealed text;
    // a failed script only records a failure and the read still happens.
    std::string Seal(const std::string& body, const char* ends = "crlf") {
        const std::string in = dir_.File("in.txt");
        const std::string out = dir_.File("sealed.txt");
        WriteWholeFile(in, body);
        EXPECT_TRUE(cgtest::RunPython("audit_seal.py", {in, out, ends}).has_value());
        return ReadWholeFile(out);
    }
    // Validate runs only after Open succeeds, because && stops at a failed Open.
    bool Valid(const std::string& content) {
        const std::string path = dir_.File("audit.txt");
        WriteWholeFile(path, content);
        CEvaDtsAuditFile reader(path, ".");
        return reader.Open() && reader.Validate();
    }
    // Only the first occurrence is replaced; a missing `from` records a failure and returns the
    // text unchanged.
    static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }
    // Takes the four characters after the first "G85*", on the assumption that the script wrote
    // exactly four hex digits there.
    std::string G85Of(const std::string& sealed) {
        const std::size_t at = sealed.find("G85*") + 4;
        return sealed.substr(at, 4);
    }

    testsupport::TempDir dir_;
    // Nine lines between ST and G85: twelve lines from ST to SE.
    const std::string body_ =
        "DXS*VLM*VA*V0/6*1\nST*001*0001\nID1*1234567*KG6HD**0\nID4*2*978\n"
        "CA1*1*2*3\nCA2*100*3\nVA1*100*3*100*3\nEA3*1*120416*0940\n"
        "EA1*EA1A*120416*0930\nPA7*12*CA*1*100*3*300\nEA5*1*1*1*1*3\nG85*@\nSE*@*0001\n"
        "DXE*1*1\n";
};

TEST_F(Validation, ASealedSetPassesWithEitherLineEnd) {
    ASSERT_TRUE(cgtest::HaveCrcmod());
    const std::string sealed = Seal(body_);
    // With CRLF ends, SE counts the twelve lines from ST through SE and repeats ST's control
    // number 0001.
    EXPECT_NE(sealed.find("SE*12*0001\r\n"), std::string::npos);
    EXPECT_TRUE(Valid(sealed));
    EXPECT_TRUE(Valid(Seal(body_, "lf")));
    // The reader stops after DXE.
    EXPECT_TRUE(Valid(sealed + "anything\r\n"));
}

TEST_F(Validation, FixedLinesCountAndControlNumberMustMatch) {
    ASSERT_TRUE(cgtest::HaveCrcmod());
    const std::string sealed = Seal(body_);
    const std::string g85 = G85Of(sealed);
    const char* lines[] = {"DXS*VLM*VA*V0/6*1\r\n", "ST*001*0001\r\n", "DXE*1*1\r\n"};
    for (const char* line : lines) {
        std::string withBlank(line);
        // The blank goes at size-2, just before "\r\n", so a line that differs only by a trailing
        // blank must fail; DXS, ST and DXE are compared whole.
        withBlank.insert(withBlank.size() - 2, " ");
        EXPECT_FALSE(Valid(Replaced(sealed, line, withBlank))) << line;
    }
    EXPECT_FALSE(Valid("\xEF\xBB\xBF" + sealed)); // a byte-order mark
    EXPECT_FALSE(Valid(Replaced(sealed, "SE*12*0001", "SE*12*0002")));
    EXPECT_FALSE(Valid(Replaced(sealed, "SE*12*0001", "SE*11*0001")));
    EXPECT_FALSE(Valid(Replaced(sealed, "CA1*1*2*3", "CA1*1*2*4"))); // covered by the CRC
    EXPECT_FALSE(Valid(sealed.substr(0, sealed.find("DXE"))));       // no trailer
    EXPECT_FALSE(Valid(sealed.substr(0, sealed.find("G85"))));       // no G85
    EXPECT_FALSE(Valid(""));
}

TEST_F(Validation, G85IsReadAsWrittenAndComparedThroughItsLow16Bits) {
    ASSERT_TRUE(cgtest::HaveCrcmod());
    const std::string sealed = Seal(body_);
    const std::string g85 = G85Of(sealed);
    const auto crc = static_cast<unsigned>(std::stoul(g85, nullptr, 16));
    // Extra leading digits pass because only the low 16 bits are compared: a leading "1" adds
    // 0x10000 and "FFFF" adds 0xFFFF0000, and masking removes both.
    EXPECT_TRUE(Valid(Replaced(sealed, "G85*" + g85, "G85*1" + g85)));    // five digits
    EXPECT_TRUE(Valid(Replaced(sealed, "G85*" + g85, "G85*FFFF" + g85))); // eight digits
    std::string lower = g85;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A lower-case copy differs only when the CRC has a letter, and lower-case letters count as 0,
    // so it must fail; a CRC made only of digits skips this check.
    if (lower != g85) {
        EXPECT_FALSE(Valid(Replaced(sealed, "G85*" + g85, "G85*" + lower)));
    }
    const std::string decimal = std::to_string(crc);
    // Decimal text is tried only when reading it as hex changes the low 16 bits; otherwise it
    // would match by chance.
    if (static_cast<unsigned>(HexTextToInt(decimal) & 0xFFFF) != crc) {
        EXPECT_FALSE(Valid(Replaced(sealed, "G85*" + g85, "G85*" + decimal)));
    }
}

// The file uses LF ends, yet the expected CRC is taken over "ST*001*0001\r\n", so covered lines
// are summed with CRLF; DXS and G85 itself are outside the sum, and Validate passes here without a
// prior Open.
TEST(EvaDtsReaderCrc, OnlyTheStartLineIsCoveredWhenG85Follows) {
    const std::string covered = "ST*001*0001\r\n";
    char g85[8];
    std::snprintf(g85, sizeof g85, "%04X", Crc(covered, true));
    testsupport::TempDir dir;
    WriteWholeFile(dir.File("a.txt"), std::string("DXS*VLM*VA*V0/6*1\nST*001*0001\nG85*") + g85 +
                                          "\nSE*3*0001\nDXE*1*1");
    CEvaDtsAuditFile reader(dir.File("a.txt"), ".");
    EXPECT_TRUE(reader.Validate());
}

class Lookups : public ::testing::Test {
protected:
    // Each call rewrites a.txt and rebuilds the reader in place, so a reference returned earlier
    // stays valid only until the next call destroys that reader.
    CEvaDtsAuditFile& Reader(const std::string& content, const std::string& separator = ".") {
        WriteWholeFile(dir_.File("a.txt"), content);
        reader_.emplace(dir_.File("a.txt"), separator);
        return *reader_;
    }
    testsupport::TempDir dir_;
    std::optional<CEvaDtsAuditFile> reader_;
};

TEST_F(Lookups, SegmentsMatchByPrefix) {
    auto& r = Reader("ID1*9\r\nCA10*1*2\r\nCA1*A*B\r\nCA15*x\r\n");
    std::string line;
    // The id matches as a prefix, so CA10, CA1 and CA15 are matches one to three; n=4 misses and
    // clears `line`, while n=0 fails and leaves it as it was.
    EXPECT_TRUE(r.FindLine("CA1", true, 1, line));
    EXPECT_EQ(line, "CA10*1*2");
    EXPECT_TRUE(r.FindLine("CA1", true, 3, line));
    EXPECT_EQ(line, "CA15*x");
    EXPECT_FALSE(r.FindLine("CA1", true, 4, line));
    EXPECT_EQ(line, "");
    line = "kept";
    EXPECT_FALSE(r.FindLine("CA1", true, 0, line));
    EXPECT_EQ(line, "kept");
    // From the current position: the next one after the first.
    EXPECT_TRUE(r.FindLine("CA1", true, 1, line));
    // false continues after the match found just before it (CA10), so the next match is CA1*A*B.
    EXPECT_TRUE(r.FindLine("CA1", false, 1, line));
    EXPECT_EQ(line, "CA1*A*B");
}

TEST_F(Lookups, FieldsRawAndAsAmounts) {
    auto& r = Reader("ID4*2*978\nCA2**5\nCA3*5*\nCA4*5\nCA5*150*0*1.155*-5*A5*2.675*x\n", ",");
    // ID4*2*978 sets two decimals and code 978; "," is the separator used when `localized` is set.
    ASSERT_TRUE(r.ReadCurrency());
    EXPECT_EQ(r.Decimals(), 2);
    EXPECT_EQ(r.CurrencyCode(), 978);
    const struct {
        const char* id;
        int n;
        bool scaled;
        bool localized;
        const char* text;
        bool found;
    } cases[] = {
        {"CA5", 1, true, true, "1,50", true},   {"CA5", 1, true, false, "1.50", true},
        {"CA5", 2, true, true, "0,00", true},   {"CA5", 3, true, true, "0,01", true},
        {"CA5", 3, false, true, "1.155", true}, {"CA5", 4, true, true, "-0,05", true},
        {"CA5", 6, true, false, "0.03", true},  {"CA5", 7, true, false, "0.00", true},
        {"CA2", 1, true, true, "", true},       {"CA2", 2, true, false, "0.05", true},
        {"CA3", 2, true, false, "0.00", true},  {"CA3", 2, false, false, "", true},
        {"CA4", 3, true, true, "0.00", false},  {"CA9", 1, false, false, "0.00", false},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(r.GetField(c.id, c.n, out, c.scaled, true, 1, c.localized), c.found)
            << c.id << " " << c.n;
        EXPECT_EQ(out, c.text) << c.id << " " << c.n;
    }
    std::string out = "old";
    // Unlike GetField, a missing field here leaves `out` untouched.
    EXPECT_FALSE(r.GetFieldOfLine("CA4*5", 2, false, out));
    EXPECT_EQ(out, "old");
    EXPECT_TRUE(r.GetFieldOfLine("CA4*150", 1, true, out));
    EXPECT_EQ(out, "1,50");
    // An empty amount field prints as 0,00, and 250 prints as 2,50.
    EXPECT_TRUE(r.GetAmountOfLine("PA7*1**3", 2, out));
    EXPECT_EQ(out, "0,00");
    EXPECT_TRUE(r.GetAmountOfLine("PA7*1*250*3", 2, out));
    EXPECT_EQ(out, "2,50");

    std::int64_t count = 99;
    // Negative and non-numeric fields still return true but give 0; a missing field returns false
    // and keeps the old count.
    EXPECT_TRUE(r.GetNumber("CA5", 4, count, true, true, 1)); // -5
    EXPECT_EQ(count, 0);
    count = 99;
    EXPECT_TRUE(r.GetNumber("CA5", 5, count, true, true, 1)); // A5
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(r.GetNumber("CA5", 1, count, true, true, 1));
    EXPECT_EQ(count, 150); // 1.50 in hundredths
    count = 99;
    EXPECT_FALSE(r.GetNumber("CA5", 9, count, true, true, 1));
    EXPECT_EQ(count, 99);
    // There is no digit grouping: 123456 splits into 1234 and 56 around the localized separator.
    EXPECT_EQ(r.FormatAmount(123456), "1234,56");
}

TEST_F(Lookups, CurrencyFallsBackToTwoDecimalsAndCodeZero) {
    const struct {
        const char* content;
        bool found;
        int decimals;
        int code;
    } cases[] = {
        {"ID1*1\n", false, 2, 0},          {"ID4*3*840\n", true, 3, 840},
        {"ID4*0*392\n", true, 0, 392},     {"ID4*12*978\n", true, 2, 0},
        {"ID4*2\n", false, 2, 0},          {"ID4*x*978\n", true, 0, 978},
        {"ID4*2.7*978.9\n", true, 3, 979},
    };
    for (const auto& c : cases) {
        auto& r = Reader(c.content);
        EXPECT_EQ(r.ReadCurrency(), c.found) << c.content;
        EXPECT_EQ(r.Decimals(), c.decimals) << c.content;
        EXPECT_EQ(r.CurrencyCode(), c.code) << c.content;
    }
    auto& r = Reader("ID1*1\n");
    r.ReadCurrency();
    // Zero is printed with the current number of decimals and ".", so no decimals gives a bare
    // "0".
    EXPECT_EQ(r.PrintedZero(), "0.00");
    auto& r0 = Reader("ID4*0*1\n");
    r0.ReadCurrency();
    EXPECT_EQ(r0.PrintedZero(), "0");
}

TEST_F(Lookups, DatesAndTimesNeverReadPastTheirText) {
    auto& r = Reader("");
    const struct {
        const char* in;
        const char* date;
        const char* time;
    } cases[] = {
        {"120405", "5-4-2012", "12:05"}, {"0905", "5-5-2009", " 9:05"},
        {"1530", "30-30-2015", "15:30"}, {"1", "1-0-2001", " 1:01"},
        {"", "0-0-2000", " 0:00"},       {"12x", "2-0-2012", "12:02"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.FormatDate(c.in), c.date) << c.in;
        EXPECT_EQ(r.FormatTime(c.in), c.time) << c.in;
    }
}

TEST_F(Lookups, FileErrorsGiveTheirCause) {
    CEvaDtsAuditFile missing(dir_.File("none.txt"), ".");
    EXPECT_FALSE(missing.Open());
    // A missing file or a missing directory gives cause 2, and a plain file used as a directory
    // gives cause 3.
    EXPECT_EQ(missing.FileErrorCause(), 2);
    EXPECT_EQ(FileErrorCauseText(2), "The file could not be located.");

    CEvaDtsAuditFile badPath(dir_.File("none/a.txt"), ".");
    EXPECT_FALSE(badPath.Open());
    EXPECT_EQ(badPath.FileErrorCause(), 2);
    WriteWholeFile(dir_.File("plain"), "x");
    CEvaDtsAuditFile notDir(dir_.File("plain/a.txt"), ".");
    EXPECT_FALSE(notDir.Open());
    EXPECT_EQ(notDir.FileErrorCause(), 3);

    WriteWholeFile(dir_.File("held.txt"), "DXS\n");
    const int fd = ::open(dir_.File("held.txt").c_str(), O_RDONLY);
    // The exclusive flock is held until close, so Open runs against a locked file and reports
    // cause 11.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    CEvaDtsAuditFile held(dir_.File("held.txt"), ".");
    EXPECT_FALSE(held.Open());
    EXPECT_EQ(held.FileErrorCause(), 11);
    ::close(fd);

    WriteWholeFile(dir_.File("empty.txt"), "");
    CEvaDtsAuditFile empty(dir_.File("empty.txt"), ".");
    // An empty file fails to open but sets no cause.
    EXPECT_FALSE(empty.Open());
    EXPECT_FALSE(empty.FileErrorCause());

    EXPECT_EQ(FileErrorCauseText(11), "SHARE.EXE was not loaded, or a shared region was locked.");
    EXPECT_EQ(FileErrorCauseText(15), "Unspecified error code");
    EXPECT_EQ(FileErrorCauseText(-1), "Unspecified error code");
}

TEST(EvaDtsOpen, AFileBeyondTheAuditBoundIsRefusedUnread) {
    testsupport::TempDir dir;
    const std::string path = dir.File("huge.txt");
    testsupport::WriteWholeFile(path, "DXS*VLM*VA*V0/6*1\r\n");
    // The file grows one byte past kMaxAuditFileBytes; Open refuses it with cause 1, and the DXS
    // line at its start is never found.
    std::filesystem::resize_file(path, kMaxAuditFileBytes + 1);
    CEvaDtsAuditFile reader(path, ".");
    EXPECT_FALSE(reader.Open());
    EXPECT_EQ(reader.FileErrorCause(), 1);
    std::string line;
    EXPECT_FALSE(reader.FindLine("DXS", true, 1, line));
}

TEST(DecimalPoint, LocalizedWithTheWholeSeparator) {
    std::string text = "1.50 and 2.00";
    // Every "." takes the whole separator, whatever its length, and an empty separator leaves the
    // text unchanged.
    LocalizeDecimalPoint(text, ",");
    EXPECT_EQ(text, "1,50 and 2,00");
    text = "1.5";
    LocalizeDecimalPoint(text, "\xD9\xAB"); // Arabic decimal separator, two bytes
    EXPECT_EQ(text, "1\xD9\xAB"
                    "5");
    text = "1.5";
    LocalizeDecimalPoint(text, "");
    EXPECT_EQ(text, "1.5");
    // Under LC_ALL=C the user's separator is "."; ScopedEnv restores the variable when the test
    // ends.
    testsupport::ScopedEnv all("LC_ALL", "C");
    EXPECT_EQ(UserDecimalSeparator(), ".");
}

} // namespace
