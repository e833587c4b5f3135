// The registry hives through their real files: written and read back, Windows exports,
// concurrent writers in two processes, malformed lines, case-insensitive names.
#include "platform/registry.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

using platform::Hive;
using platform::Registry;
using platform::RegType;
using platform::RegValue;
using platform_test::ReadFile;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using platform_test::WriteFile;

namespace {

// Application key used in both hives, written as a backslash-separated path without the hive
// prefix.
const std::string kApp = "SOFTWARE\\Velmora Group\\PanTegra";

// Gives each test a fresh temporary folder and points both hives into it through the environment.
// dir_ is declared first because the path members are initialised from it, and the ScopedEnv
// members come after the paths they use. The machine hive lies in etc/pantegra, which does not
// exist yet, so tests that write that file directly create the folder first.
class RegistryTest : public ::testing::Test {
protected:
    TempDir dir_;
    std::string hklm_ = dir_.File("etc/pantegra/HKLM.reg");
    std::string hkcu_ = dir_.File("HKCU.reg");
    ScopedEnv envLm_{"PANTEGRA_HKLM", hklm_};
    ScopedEnv envCu_{"PANTEGRA_HKCU", hkcu_};
};

// UTF-8 to UTF-16LE with a byte order mark, as regedit exports (glibc iconv, independent of
// the code under test).
std::string ToUtf16WithBom(const std::string& utf8) {
    // iconv_open reports failure as (iconv_t)-1.
    iconv_t cd = ::iconv_open("UTF-16LE", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = utf8;
    // Each UTF-8 byte becomes at most two UTF-16 bytes, so four times the input size is ample.
    std::string out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    std::size_t srcLeft = in.size();
    std::size_t dstLeft = out.size();
    EXPECT_NE(::iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<std::size_t>(-1));
    ::iconv_close(cd);
    // dstLeft is the unused tail of the buffer, so trimming it leaves only the converted bytes.
    out.resize(out.size() - dstLeft);
    // FF FE is the UTF-16LE byte order mark, placed before the text as the export expects.
    return std::string("\xFF\xFE", 2) + out;
}

// Covers the default value (@), doubled backslashes, escaped quotes, non-ASCII UTF-8, a dword,
// plain hex, a hex(2) value split over a continuation line, a hex(7) multi-string, and a REG_DWORD
// only two bytes long.
const std::string kWindowsExport =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora Group\\PanTegra]\r\n"
    "@=\"Default text\"\r\n"
    "\"InstallDir\"=\"C:\\\\Program Files\\\\Velmora Group\\\\PanTegra\\\\\"\r\n"
    "\"Greeting\"=\"He said \\\"ciao\\\" in Citt\xC3\xA0\"\r\n"
    "\"Build\"=dword:0000002a\r\n"
    "\"Key\"=hex:00,01,02,fe,ff\r\n"
    "\"DataPath\"=hex(2):25,00,50,00,52,00,4f,00,47,00,52,00,41,00,4d,00,44,00,41,00,\\\r\n"
    "  54,00,41,00,25,00,5c,00,50,00,61,00,6e,00,00,00\r\n"
    "\"Languages\"=hex(7):49,00,54,00,41,00,00,00,45,00,4e,00,55,00,00,00,00,00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora Group\\PanTegra\\Registered\\Tolvane]\r\n"
    "\"Connection\"=dword:ffffffff\r\n"
    "\"Short\"=hex(4):01,00\r\n"
    "\r\n";

// Shared check run both before and after a write, so it proves a rewrite keeps every value of the
// export.
void ExpectWindowsExportValues() {
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, kApp, ""), "Default text");
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, kApp, "InstallDir"),
              "C:\\Program Files\\Velmora Group\\PanTegra\\");
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, kApp, "Greeting"),
              "He said \"ciao\" in Citt\xC3\xA0");
    EXPECT_EQ(Registry::QueryDword(Hive::LocalMachine, kApp, "Build"), 42u);
    EXPECT_EQ(Registry::QueryBinary(Hive::LocalMachine, kApp, "Key"),
              (std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0xFE, 0xFF}));
    const auto expand = Registry::QueryValue(Hive::LocalMachine, kApp, "DataPath");
    ASSERT_TRUE(expand);
    EXPECT_EQ(expand->type, RegType::ExpandSz);
    // The hex(2) bytes come back as UTF-8 text, with the terminating NUL dropped.
    EXPECT_EQ(expand->text, "%PROGRAMDATA%\\Pan");
    const auto multi = Registry::QueryValue(Hive::LocalMachine, kApp, "Languages");
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->type, RegType::MultiSz);
    // A multi-string keeps the NUL between its items but not the closing double NUL, leaving the
    // seven bytes "ITA\0ENU".
    EXPECT_EQ(multi->text, std::string("ITA\0ENU", 7));
    EXPECT_EQ(
        Registry::QueryDword(Hive::LocalMachine, kApp + "\\Registered\\Tolvane", "Connection"),
        0xFFFFFFFFu);
    // A REG_DWORD of two bytes is kept as it is but read as no number, never as 0.
    const auto shortDword =
        Registry::QueryValue(Hive::LocalMachine, kApp + "\\Registered\\Tolvane", "Short");
    ASSERT_TRUE(shortDword);
    EXPECT_EQ(shortDword->type, RegType::Dword);
    EXPECT_EQ(shortDword->data, (std::vector<std::uint8_t>{0x01, 0x00}));
    EXPECT_FALSE(Registry::QueryDword(Hive::LocalMachine, kApp + "\\Registered\\Tolvane", "Short"));
    auto names = Registry::EnumValues(Hive::LocalMachine, kApp);
    names.resize(std::min<std::size_t>(names.size(), 7)); // a later write may add more
    EXPECT_EQ(names, (std::vector<std::string>{"", "InstallDir", "Greeting", "Build", "Key",
                                               "DataPath", "Languages"}));
    EXPECT_TRUE(Registry::KeyExists(Hive::LocalMachine, kApp + "\\Registered"));
}

// Writes one value of each kind to the user hive, reads every one back, then checks the text that
// lands in the file.
TEST_F(RegistryTest, WrittenHiveReadsBackWithTypesKept) {
    std::vector<std::uint8_t> longBinary(100);
    for (std::size_t i = 0; i < longBinary.size(); ++i) {
        // The cast wraps the product modulo 256, so i = 40 gives 280, stored as 24.
        longBinary[i] = static_cast<std::uint8_t>(i * 7);
    }
    // Includes a CRLF inside a string, UTF-8 of up to four bytes, the default name "", an empty
    // string and an empty binary.
    const std::vector<std::pair<std::string, RegValue>> values = {
        {"Plain", RegValue::String("COM3")},
        {"Escapes", RegValue::String("C:\\dir\\\"quoted\"\\")},
        {"Lines", RegValue::String("first\r\nsecond")},
        {"Unicode", RegValue::String("Citt\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80")},
        {"", RegValue::String("the default")},
        {"Empty", RegValue::String("")},
        {"Expand", RegValue::ExpandString("%HOME%\\x")},
        {"Multi", RegValue::MultiString(std::string("one\0two\0three", 13))},
        {"Number", RegValue::Number(0xDEADBEEF)},
        {"Blob", RegValue::Bytes(longBinary)},
        {"NoBytes", RegValue::Bytes({})},
    };
    for (const auto& [name, value] : values) {
        ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, kApp + "\\Settings", name, value))
            << name;
    }
    for (const auto& [name, value] : values) {
        const auto got = Registry::QueryValue(Hive::CurrentUser, kApp + "\\Settings", name);
        ASSERT_TRUE(got) << name;
        // All four fields are compared, so the fields a type does not use must come back equal
        // too.
        EXPECT_EQ(got->type, value.type) << name;
        EXPECT_EQ(got->text, value.text) << name;
        EXPECT_EQ(got->dword, value.dword) << name;
        EXPECT_EQ(got->data, value.data) << name;
    }
    // The typed queries refuse a value of another type.
    EXPECT_FALSE(Registry::QueryDword(Hive::CurrentUser, kApp + "\\Settings", "Plain"));
    EXPECT_FALSE(Registry::QueryString(Hive::CurrentUser, kApp + "\\Settings", "Number"));
    EXPECT_FALSE(Registry::QueryBinary(Hive::CurrentUser, kApp + "\\Settings", "Plain"));

    const std::string text = ReadFile(hkcu_);
    // rfind with position 0 matches only at the start, which makes this a prefix check.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Velmora Group\\PanTegra\\Settings]\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"Number\"=dword:deadbeef\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"Escapes\"=\"C:\\\\dir\\\\\\\"quoted\\\"\\\\\"\r\n"), std::string::npos);
    // Every LF in the file must follow a CR.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // The other hive is untouched.
    EXPECT_FALSE(std::filesystem::exists(hklm_));
}

TEST_F(RegistryTest, WindowsExportIsRead) {
    // The same export is written in both encodings, and each pass overwrites the file left by the
    // one before.
    for (const bool utf16 : {false, true}) {
        SCOPED_TRACE(utf16 ? "UTF-16LE with byte order mark" : "UTF-8");
        std::filesystem::create_directories(std::filesystem::path(hklm_).parent_path());
        // The folder must be created here, because only a write through Registry makes it.
        WriteFile(hklm_, utf16 ? ToUtf16WithBom(kWindowsExport) : kWindowsExport);
        ExpectWindowsExportValues();
        // A write keeps every value (now as UTF-8) and adds the new one.
        ASSERT_TRUE(Registry::SetDword(Hive::LocalMachine, kApp, "Added", 7));
        ExpectWindowsExportValues();
        EXPECT_EQ(Registry::QueryDword(Hive::LocalMachine, kApp, "Added"), 7u);
        // The rewritten file starts with the ASCII header, which after UTF-16 input also shows the
        // byte order mark is gone.
        EXPECT_EQ(ReadFile(hklm_).substr(0, 7), "Windows");
    }
}

// "=-" deletes a value defined earlier, and a "[-key]" line deletes that key with its subkeys.
// Values that follow a deletion line are ignored. Unknown types hex(b) and hex(0) are kept raw,
// and a comment line survives a rewrite.
TEST_F(RegistryTest, DeletionLinesAndUnknownTypesAreHonouredAndKept) {
    std::filesystem::create_directories(std::filesystem::path(hklm_).parent_path());
    WriteFile(hklm_, "Windows Registry Editor Version 5.00\n"
                     "[HKEY_LOCAL_MACHINE\\A]\n"
                     "\"Gone\"=\"x\"\n"
                     "\"Quad\"=hex(b):01,02,03,04,05,06,07,08\n"
                     "\"None\"=hex(0):\n"
                     "\"Gone\"=-\n"
                     "; a comment stays\n"
                     "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n"
                     "\"v\"=dword:1\n"
                     "[-HKEY_LOCAL_MACHINE\\A\\B]\n"
                     "\"ignored\"=\"after a deletion\"\n");
    EXPECT_FALSE(Registry::QueryValue(Hive::LocalMachine, "A", "Gone"));
    // A\B existed only as the parent of A\B\C, and the deletion line removes both.
    EXPECT_FALSE(Registry::KeyExists(Hive::LocalMachine, "A\\B"));
    // This write forces a rewrite, so the checks below see what survived it.
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "A", "New", "n"));
    const auto quad = Registry::QueryValue(Hive::LocalMachine, "A", "Quad");
    ASSERT_TRUE(quad);
    // hex(b) is type number 11 and keeps all eight of its bytes.
    EXPECT_EQ(static_cast<std::uint32_t>(quad->type), 11u);
    EXPECT_EQ(quad->data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto none = Registry::QueryValue(Hive::LocalMachine, "A", "None");
    ASSERT_TRUE(none);
    // An empty hex(0) value reads as type 0 with no data.
    EXPECT_EQ(static_cast<std::uint32_t>(none->type), 0u);
    EXPECT_TRUE(none->data.empty());
    const std::string text = ReadFile(hklm_);
    EXPECT_NE(text.find("\"Quad\"=hex(b):01,02,03,04,05,06,07,08\r\n"), std::string::npos);
    EXPECT_NE(text.find("; a comment stays\r\n"), std::string::npos);
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirCase) {
    ASSERT_TRUE(
        Registry::SetString(Hive::CurrentUser, "Software\\Velmora\\Tolvane", "LastPort", "COM1"));
    ASSERT_TRUE(
        Registry::SetString(Hive::CurrentUser, "SOFTWARE\\VELMORA\\tolvane", "LASTPORT", "COM2"));
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, "software\\velmora\\QV4HD", "Baud", 9600));

    EXPECT_EQ(Registry::QueryString(Hive::CurrentUser, "sOfTwArE\\velmora\\TOLVANE", "lastport"),
              "COM2");
    // Only one value exists, and it keeps the spelling of its first write.
    EXPECT_EQ(Registry::EnumValues(Hive::CurrentUser, "software\\velmora\\tolvane"),
              std::vector<std::string>{"LastPort"});
    // Subkeys are listed in the order they were first created.
    EXPECT_EQ(Registry::EnumSubkeys(Hive::CurrentUser, "SOFTWARE\\velmora"),
              (std::vector<std::string>{"Tolvane", "QV4HD"}));
    // An empty path names the hive's root.
    EXPECT_EQ(Registry::EnumSubkeys(Hive::CurrentUser, ""), std::vector<std::string>{"Software"});
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, "SOFTWARE"));
    // A prefix of an existing key name is not a match.
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, "SOFTWARE\\Velmor"));
    // A key line keeps the case it was created with; a new key takes its parents' case.
    const std::string text = ReadFile(hkcu_);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Velmora\\Tolvane]"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Velmora\\QV4HD]"), std::string::npos);
}

TEST_F(RegistryTest, MalformedLinesAreSkippedReportedOnceAndKept) {
    std::filesystem::create_directories(std::filesystem::path(hklm_).parent_path());
    WriteFile(hklm_, "Windows Registry Editor Version 5.00\r\n"
                     "[HKEY_LOCAL_MACHINE\\Good]\r\n"
                     "\"Before\"=dword:00000001\r\n"
                     "\"Broken\"=dword:xyz\r\n"
                     "\"Unclosed=\"text\r\n"
                     "\"After\"=\"ok\"\r\n"
                     "[HKEY_LOCAL_MACHINE\\Unclosed\r\n"
                     "\"Lost\"=\"in a bad key\"\r\n"
                     "[HKEY_CLASSES_ROOT\\Elsewhere]\r\n"
                     "[HKEY_LOCAL_MACHINE\\Also good]\r\n"
                     "\"Bin\"=hex:01,zz\r\n"
                     "\"Value\"=\"v\"\r\n");
    // Standard error is captured to check the report of skipped lines.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Registry::QueryDword(Hive::LocalMachine, "Good", "Before"), 1u);
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, "Good", "After"), "ok");
    EXPECT_FALSE(Registry::QueryValue(Hive::LocalMachine, "Good", "Broken"));
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, "Also good", "Value"), "v");
    EXPECT_FALSE(Registry::QueryValue(Hive::LocalMachine, "Also good", "Bin"));
    // Neither the unclosed key nor the key of the other hive shows up at the root.
    EXPECT_EQ(Registry::EnumSubkeys(Hive::LocalMachine, ""),
              (std::vector<std::string>{"Good", "Also good"}));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("skipped malformed line(s) 4, 5, 7, 9, 11"), std::string::npos) << report;
    // find and rfind agree only if "skipped" appears once, even after several queries.
    EXPECT_EQ(report.find("skipped"), report.rfind("skipped")) << "reported more than once";
    // The report names line numbers only, never the text of a line.
    EXPECT_EQ(report.find("in a bad key"), std::string::npos) << "line contents must not be shown";

    // A write keeps the good keys and, verbatim, the lines it could not read.
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "Good", "New", "n"));
    EXPECT_EQ(Registry::QueryDword(Hive::LocalMachine, "Good", "Before"), 1u);
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, "Also good", "Value"), "v");
    const std::string text = ReadFile(hklm_);
    for (const char* line : {"\"Broken\"=dword:xyz\r\n", "[HKEY_LOCAL_MACHINE\\Unclosed\r\n",
                             "\"Lost\"=\"in a bad key\"\r\n", "\"Bin\"=hex:01,zz\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// A hand-edited hex value whose last line still ends in a backslash: the next key line ends
// the value, keeps its own values, and a rewrite neither moves them nor adds blank lines.
TEST_F(RegistryTest, DanglingHexContinuationStopsAtTheNextKey) {
    std::filesystem::create_directories(std::filesystem::path(hklm_).parent_path());
    WriteFile(hklm_, "Windows Registry Editor Version 5.00\r\n"
                     "\r\n"
                     "[HKEY_LOCAL_MACHINE\\First]\r\n"
                     "\"Bin\"=hex:01,02,\\\r\n"
                     "  03,04,\\\r\n"
                     "[HKEY_LOCAL_MACHINE\\Second]\r\n"
                     "\"Name\"=\"second\"\r\n"
                     "\"Count\"=dword:00000002\r\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, "Second", "Name"), "second");
    EXPECT_EQ(Registry::QueryDword(Hive::LocalMachine, "Second", "Count"), 2u);
    // The values of Second must not be taken as part of First.
    EXPECT_FALSE(Registry::QueryValue(Hive::LocalMachine, "First", "Name"));
    EXPECT_FALSE(Registry::QueryValue(Hive::LocalMachine, "First", "Bin"));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("skipped malformed line(s) 4"), std::string::npos) << report;

    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "First", "New", "n"));
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "Second", "Other", "o"));
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, "Second", "Name"), "second");
    EXPECT_FALSE(Registry::QueryValue(Hive::LocalMachine, "First", "Name"));
    const std::string once = ReadFile(hklm_);
    EXPECT_NE(once.find("\"Bin\"=hex:01,02,\\\r\n  03,04,\\\r\n"), std::string::npos)
        << "the malformed value is kept as it was\n"
        << once;
    // A run of three CRLFs would mean blank lines were added between the kept lines.
    EXPECT_EQ(once.find("\r\n\r\n\r\n"), std::string::npos) << once;
    // A second rewrite with a changed value must keep the same number of lines.
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "Second", "Other", "p"));
    const std::string twice = ReadFile(hklm_);
    EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'),
              std::count(once.begin(), once.end(), '\n'))
        << "a rewrite added lines\n"
        << twice;
}

// Found by the hive fuzz target: a dangling hex value ended by a blank line, then a lone
// continuation line. Both are kept, and the rewrite keeps the blank line between them, or the
// next read would join them into a value that was never there.
TEST_F(RegistryTest, KeptDanglingValueIsNotJoinedToTheNextKeptLine) {
    std::filesystem::create_directories(std::filesystem::path(hklm_).parent_path());
    // The blank line ends the dangling value, and the indented "03,04" line after it is kept as a
    // separate line.
    WriteFile(hklm_, "Windows Registry Editor Version 5.00\r\n"
                     "[HKEY_LOCAL_MACHINE\\Key]\r\n"
                     "\"Bin\"=hex:01,02,\\\r\n"
                     "\r\n"
                     "  03,04\r\n");
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "Key", "New", "n"));
    // Two writes make the output of one rewrite get read and rewritten again.
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "Key", "New", "m"));
    EXPECT_FALSE(Registry::QueryValue(Hive::LocalMachine, "Key", "Bin"));
    // The blank line must still separate the two kept lines.
    EXPECT_NE(ReadFile(hklm_).find("\"Bin\"=hex:01,02,\\\r\n\r\n  03,04\r\n"), std::string::npos)
        << ReadFile(hklm_);
}

// Found by the hive fuzz target: an indented hex value that continues on the next line. The
// data's place is found in its first line, so joining the lines must not move it.
TEST_F(RegistryTest, IndentedHexValueContinuesOnTheNextLine) {
    std::filesystem::create_directories(std::filesystem::path(hklm_).parent_path());
    // The value name is indented, and the continuation line must still add its bytes to it.
    WriteFile(hklm_, "Windows Registry Editor Version 5.00\r\n"
                     "[HKEY_LOCAL_MACHINE\\Key]\r\n"
                     "      \"Bin\"=hex:01,02,\\\r\n"
                     "  03,04\r\n");
    EXPECT_EQ(Registry::QueryBinary(Hive::LocalMachine, "Key", "Bin"),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// A writer killed between creating its temporary file and renaming it leaves that file
// behind; the next writer (holding the hive's lock, so no writer is live) removes it.
TEST_F(RegistryTest, KilledWritersTemporaryFileIsRemovedByTheNextWriter) {
    // This first write creates the hive and its folder.
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "Key", "A", "a"));
    const std::filesystem::path hive(hklm_);
    // Built from the hive's folder, the ".pantegra-" prefix, a token and then the hive's file
    // name.
    const std::string stale =
        (hive.parent_path() / (".pantegra-0badf00d." + hive.filename().string())).string();
    // Truncated content, like that of an interrupted write.
    WriteFile(stale, "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Half");
    // A user's files that only look like temporaries of some other writer.
    const std::string unrelated[] = {hklm_ + ".tmpnotours", hklm_ + ".tmp0badf00d",
                                     (hive.parent_path() / (".pantegra-notours." + hive.filename().string())).string()};
    for (const std::string& file : unrelated) {
        WriteFile(file, "x");
    }
    ASSERT_TRUE(Registry::SetString(Hive::LocalMachine, "Key", "B", "b"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const std::string& file : unrelated) {
        EXPECT_TRUE(std::filesystem::exists(file)) << "only the writer's own pattern is removed";
    }
    // The earlier value survives, so the stale file's content never replaced the hive.
    EXPECT_EQ(Registry::QueryString(Hive::LocalMachine, "Key", "A"), "a");
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing) {
    constexpr int kPerProcess = 40;
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, "Base", "Keep", "me"));
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // Each child exits through _exit, which skips destructors and exit handlers, so the child
        // never runs the fixture's teardown.
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            for (int i = 0; i < kPerProcess; ++i) {
                // Names run from P0_0 to P1_39 and are unique across both processes.
                const std::string name = "P" + std::to_string(c) + "_" + std::to_string(i);
                // One shared key and one key per process, so both sections and values race.
                if (!Registry::SetDword(Hive::CurrentUser, "Shared", name,
                                        static_cast<std::uint32_t>(i)) ||
                    !Registry::SetString(Hive::CurrentUser, "Own" + std::to_string(c) + "\\" + name,
                                         "v", name)) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child exits 0 only if all 80 of its writes succeeded.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Both processes together wrote 2 × 40 = 80 values to Shared.
    EXPECT_EQ(Registry::EnumValues(Hive::CurrentUser, "Shared").size(), 2u * kPerProcess);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Registry::EnumSubkeys(Hive::CurrentUser, "Own" + std::to_string(c)).size(),
                  static_cast<std::size_t>(kPerProcess));
        for (int i = 0; i < kPerProcess; ++i) {
            const std::string name = "P" + std::to_string(c) + "_" + std::to_string(i);
            EXPECT_EQ(Registry::QueryDword(Hive::CurrentUser, "Shared", name),
                      static_cast<std::uint32_t>(i));
            EXPECT_EQ(Registry::QueryString(Hive::CurrentUser,
                                            "Own" + std::to_string(c) + "\\" + name, "v"),
                      name);
        }
    }
    // The value written before the children started survives their 160 writes.
    EXPECT_EQ(Registry::QueryString(Hive::CurrentUser, "Base", "Keep"), "me");
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
        // Any name containing the temporary prefix would be a leftover.
        EXPECT_EQ(entry.path().filename().string().find(".pantegra-"), std::string::npos)
            << entry.path();
    }
}

// A missing hive reads as empty, and these reads must not create the file.
TEST_F(RegistryTest, MissingHiveIsEmptyAndTheFirstWriteCreatesIt) {
    EXPECT_FALSE(Registry::KeyExists(Hive::LocalMachine, kApp));
    EXPECT_FALSE(Registry::QueryString(Hive::LocalMachine, kApp, "x"));
    EXPECT_TRUE(Registry::EnumSubkeys(Hive::LocalMachine, "").empty());
    EXPECT_FALSE(std::filesystem::exists(hklm_));
    // CreateKey creates the file, its folder and every ancestor key.
    ASSERT_TRUE(Registry::CreateKey(Hive::LocalMachine, kApp + "\\Registered"));
    EXPECT_TRUE(std::filesystem::exists(hklm_));
    EXPECT_TRUE(Registry::KeyExists(Hive::LocalMachine, kApp));
    // The lookup is case-insensitive, so "registered" finds the key.
    EXPECT_TRUE(Registry::KeyExists(Hive::LocalMachine, kApp + "\\registered"));
}

TEST_F(RegistryTest, DeleteRemovesOnlyWhatItNames) {
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, "A\\B", "x", "1"));
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, "A\\B\\C", "y", "2"));
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, "A\\BB", "z", "3"));
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, "A", "w", "4"));

    // Deletion matches names without regard to case.
    EXPECT_TRUE(Registry::DeleteValue(Hive::CurrentUser, "a", "W"));
    // The value is already gone, so a second deletion reports false.
    EXPECT_FALSE(Registry::DeleteValue(Hive::CurrentUser, "A", "w"));
    // Deletes B with its subkey C, but not its sibling BB, which only shares a prefix.
    EXPECT_TRUE(Registry::DeleteKey(Hive::CurrentUser, "a\\b"));
    EXPECT_FALSE(Registry::DeleteKey(Hive::CurrentUser, "A\\B"));
    // The root of a hive cannot be deleted.
    EXPECT_FALSE(Registry::DeleteKey(Hive::CurrentUser, ""));

    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, "A\\B"));
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, "A\\B\\C"));
    EXPECT_EQ(Registry::QueryString(Hive::CurrentUser, "A\\BB", "z"), "3");
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, "A"));
}

TEST_F(RegistryTest, BadNamesAndTextAreRefused) {
    // Refused are an empty path part from a doubled backslash, a newline in a key or value name,
    // and text that is not valid UTF-8.
    EXPECT_FALSE(Registry::SetString(Hive::CurrentUser, "A\\\\B", "x", "1"));
    EXPECT_FALSE(Registry::SetString(Hive::CurrentUser, "A\nB", "x", "1"));
    EXPECT_FALSE(Registry::SetString(Hive::CurrentUser, "A", "x\ny", "1"));
    EXPECT_FALSE(
        Registry::SetValue(Hive::CurrentUser, "A", "x", RegValue::ExpandString("\xFF\xFE")));
    // No refused write creates the file.
    EXPECT_FALSE(std::filesystem::exists(hkcu_));
}

TEST_F(RegistryTest, UnreadableHiveIsNeverWrittenOver) {
    // A folder or a FIFO where the hive should be cannot be read: a write must fail at once
    // and change nothing.
    std::filesystem::create_directories(hkcu_);
    std::filesystem::create_directories(std::filesystem::path(hklm_).parent_path());
    ASSERT_EQ(::mkfifo(hklm_.c_str(), 0600), 0) << hklm_;
    // Reads fail as well, because neither path holds a readable hive.
    for (const Hive hive : {Hive::CurrentUser, Hive::LocalMachine}) {
        EXPECT_FALSE(Registry::SetString(hive, "A", "x", "1"));
        EXPECT_FALSE(Registry::QueryString(hive, "A", "x"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(hkcu_));
    EXPECT_TRUE(std::filesystem::is_fifo(hklm_));
}

TEST_F(RegistryTest, RewriteKeepsTheFileModeAndFollowsALink) {
    const std::string real = dir_.File("real.reg");
    WriteFile(
        real,
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    // The hive path is a link to the real file.
    std::filesystem::create_symlink(real, hkcu_);
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, "A", "y", "2"));
    // The rewrite replaces the link's target and leaves the link in place.
    EXPECT_TRUE(std::filesystem::is_symlink(hkcu_));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The rewritten file keeps its mode, 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Registry::QueryString(Hive::CurrentUser, "A", "x"), "1");
    EXPECT_EQ(Registry::QueryString(Hive::CurrentUser, "A", "y"), "2");
}

TEST(RegistryPath, DefaultsFollowTheProgramAndXdg) {
    TempDir dir;
    // nullopt unsets the variable, so the default paths apply.
    ScopedEnv lm("PANTEGRA_HKLM", std::nullopt);
    ScopedEnv cu("PANTEGRA_HKCU", std::nullopt);
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.Path());
    // The user hive lives under XDG_CONFIG_HOME, in pantegra/HKCU.reg.
    EXPECT_EQ(Registry::HivePath(Hive::CurrentUser), dir.Path() + "/pantegra/HKCU.reg");
    // The test program lives in <build>/tests, so the machine hive is <build>/etc/...
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // Two parent_path calls step from the program to <build>/tests and then to <build>.
    const std::string prefix = std::filesystem::path(program).parent_path().parent_path().string();
    EXPECT_EQ(Registry::HivePath(Hive::LocalMachine), prefix + "/etc/pantegra/HKLM.reg");
    ScopedEnv set("PANTEGRA_HKLM", dir.File("m.reg"));
    // A set PANTEGRA_HKLM overrides the default.
    EXPECT_EQ(Registry::HivePath(Hive::LocalMachine), dir.File("m.reg"));
}

} // namespace
