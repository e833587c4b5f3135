// G85 of a full audit file, checked against CRC computations that share no code with the
// writer: a bitwise reference here, and crcmod's predefined "crc-16" in Python when available.
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "harness/run_program.h"
#include "pluginsupport/EVADTSExp.h"
#include "temp_dir.h"

namespace {

// CRC-16/ARC bit by bit: reflected polynomial 0xA001, initial value 0, no final exclusive-or.
std::uint16_t ReferenceCrc16(std::string_view bytes) {
    // Folds each byte into the low end, then shifts out eight bits, applying the polynomial
    // whenever a 1 falls off: the single byte 0x01 turns 0x0001 into 0xA001, 0xF001, … and ends at
    // 0xC0C1.
    std::uint16_t crc = 0;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1U) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                             : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

using devsim::RunProgram;

// One ST…SE set of an audit file, as cut out by SplitSets for comparison against the writer's own
// G85 and SE fields.
struct SetCheck {
    std::string coveredBytes; // ST up to the line before G85, line ends included
    std::string g85Digits;
    std::size_t linesFromSt = 0; // ST to SE inclusive
    std::string seCount;
};

// Walks the file line by line on CR LF; lines before the first ST and after each SE, such as DXS
// and DXE, belong to no set and are skipped.
std::vector<SetCheck> SplitSets(const std::string& file) {
    std::vector<SetCheck> sets;
    std::size_t pos = 0;
    SetCheck current;
    bool inSet = false;
    while (pos < file.size()) {
        const std::size_t end = file.find("\r\n", pos);
        // A tail without CR LF records a failure here and ends the walk, so the sets found so far
        // are still returned.
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) {
            break;
        }
        const std::string line = file.substr(pos, end - pos);
        const std::string withEnd = file.substr(pos, end + 2 - pos);
        pos = end + 2;
        // rfind at position 0 is a prefix test: it matches only where the line starts with "ST*".
        if (line.rfind("ST*", 0) == 0) {
            // A new ST starts over, dropping a set whose SE never came.
            current = SetCheck{};
            inSet = true;
        }
        if (!inSet) {
            continue;
        }
        // Counts every line of the set, ST, G85 and SE themselves included.
        ++current.linesFromSt;
        if (line.rfind("G85*", 0) == 0) {
            current.g85Digits = line.substr(4);
        } else if (line.rfind("SE*", 0) == 0) {
            // Keeps the field between the first two asterisks, so "SE*45*0001" gives "45".
            current.seCount = line.substr(3, line.find('*', 3) - 3);
            sets.push_back(current);
            inSet = false;
        } else if (current.g85Digits.empty()) {
            current.coveredBytes += withEnd;
        }
    }
    return sets;
}

// The layout of a key-system reader's export with the extended records, 12 price lines and
// texts that need Windows-1252.
void WriteRealisticAudit(CEVADTSExp& w, int sets) {
    w.WriteDXS("VLM");
    // Each set differs only in VA1's first value, 8812350 plus the set number, so the sets' CRCs
    // should differ.
    for (int s = 0; s < sets; ++s) {
        w.WriteST();
        w.WriteID1("VLM1234567", "Tolvane", -1, "Z\xC3\xBCrich Hbf 3", "1234567", "4711");
        w.WriteID4(2, "EUR");
        w.WriteAM1("12.12.2026.1", "PanTegra", "1.0.0.0", "Andr\xC3\xA9", "PROFESSIONAL");
        w.WriteVA1(8812350 + s, 120040, 3127, 4450);
        w.WriteVA3(15000, 250);
        w.WriteCA2(-120, 56000, 412);
        w.WriteCA3(98000, 12000, 86000, 2450000, 310000, 2140000);
        w.WriteCA8(0, 4500);
        const std::uint32_t coins[15] = {5, 10, 20, 50, 100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int c = 0; c < 15; ++c) {
            // The counts come from c*37%11, for example c=3 gives 111%11=1.
            w.WriteCA11(coins[c], static_cast<std::uint32_t>(c * 37 % 11));
        }
        const std::uint32_t notes[7] = {500, 1000, 2000, 5000, 10000, 0, 0};
        for (int n = 0; n < 7; ++n) {
            w.WriteCA14(notes[n], static_cast<std::uint32_t>(n * 3));
        }
        w.WriteDA2(1540000, 22000, 310, "");
        w.WriteDA4(730000, 12000, 900, "");
        w.WriteMA5_001_002(25000, 3, "261201", 25000, 3, "261201");
        w.WriteMA5_003_004(0, 0, "", 0, 0, "");
        w.WriteMA5_005_006(900, "261201", 12900, "260101");
        w.WriteMA5_007(1, 41, "261201", "261115");
        w.WriteMA5_007(2, 7, "261201", "261115");
        for (int k = 1; k <= 12; ++k) {
            w.WritePA1(std::to_string(k), static_cast<std::uint32_t>(100 + 10 * k), "", -1, -1, -1,
                       0);
            w.WritePA2(k * 13, k * 13 * (100 + 10 * k));
        }
        // The second group of 12 uses the next ids, 13 to 24, with prices 100 to 210.
        for (int k = 1; k <= 12; ++k) {
            w.WritePA1(std::to_string(12 + k), static_cast<std::uint32_t>(90 + 10 * k), "", -1, -1,
                       -1, 0);
            w.WritePA2(k * 7, k * 7 * (90 + 10 * k));
        }
        w.WriteEA3(1797085815, "PanTegra", "261201", "0830");
        for (int list = 0; list < 2; ++list) {
            for (int k = 1; k <= 12; ++k) {
                w.WriteLA1(static_cast<std::uint8_t>(list), std::to_string(k),
                           static_cast<std::uint32_t>(100 + 10 * k), k * 13, -1);
            }
        }
        // G85 must follow every record it covers and come just before SE, matching where SplitSets
        // stops collecting.
        w.WriteG85();
        w.WriteSE();
    }
}

class EvaDtsCrc : public ::testing::Test {
protected:
    std::string WriteAudit(int sets) {
        const std::string path = dir_.File("audit.txt");
        CEVADTSExp writer;
        EXPECT_TRUE(writer.Open(path));
        WriteRealisticAudit(writer, sets);
        EXPECT_EQ(writer.WriteDXE(), 1);
        return path;
    }
    TempDir dir_;
};

TEST_F(EvaDtsCrc, G85IsTheStandardCrcOfTheSetAndSeCountsItsLines) {
    const std::string file = ReadWholeFile(WriteAudit(2));
    const std::vector<SetCheck> sets = SplitSets(file);
    ASSERT_EQ(sets.size(), 2U);
    for (const SetCheck& set : sets) {
        char expected[8];
        // Eight bytes hold the four upper-case hex digits and the terminating null.
        std::snprintf(expected, sizeof expected, "%04X", ReferenceCrc16(set.coveredBytes));
        EXPECT_EQ(set.g85Digits, expected);
        EXPECT_EQ(set.seCount, std::to_string(set.linesFromSt));
    }
    EXPECT_NE(sets[0].g85Digits, sets[1].g85Digits); // the sets differ in VA1
    // The last nine bytes are the seven characters of the DXE line plus CR LF.
    EXPECT_EQ(file.substr(file.size() - 9), "DXE*1*2\r\n");
}

TEST_F(EvaDtsCrc, G85AgreesWithCrcmod) {
    const char* python = "/usr/bin/python3";
    // The check is skipped, not failed, when the import does not succeed.
    if (!RunProgram({python, "-c", "import crcmod.predefined"})) {
        GTEST_SKIP() << "python3 with crcmod is not installed";
    }
    const std::string file = ReadWholeFile(WriteAudit(1));
    const std::vector<SetCheck> sets = SplitSets(file);
    ASSERT_EQ(sets.size(), 1U);
    const std::string covered = dir_.File("covered.bin");
    // The covered bytes go through a file so Python reads exactly these bytes in binary mode.
    WriteWholeFile(covered, sets[0].coveredBytes);
    const auto out = RunProgram({python, "-c",
                                 "import sys, crcmod.predefined\n"
                                 "f = crcmod.predefined.mkCrcFun('crc-16')\n"
                                 "print('%04X' % f(open(sys.argv[1], 'rb').read()))\n",
                                 covered});
    ASSERT_TRUE(out.has_value());
    // The script prints four upper-case hex digits and a newline, hence the appended "\n".
    EXPECT_EQ(*out, sets[0].g85Digits + "\n");
}

} // namespace
