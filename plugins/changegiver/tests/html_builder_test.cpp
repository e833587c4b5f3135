// The report template's replacement rules and the table builder's exact output.
#include <gtest/gtest.h>

#include "files/HtmlTable.h"
#include "files/HtmlTemplate.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

namespace {

using namespace cambiora;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Id 1 gives plain text, id 2 a text holding each character the output must escape, and any other
// id an empty text, which the tests treat as having no text.
TextLookup Texts() {
    return [](std::uint32_t id) -> std::string {
        switch (id) {
        case 1:
            return "Label";
        case 2:
            return "A<B & \"C\"";
        default:
            return "";
        }
    };
}

// Writes `content` to t.html and loads it into the one shared template, so a second call in a test
// replaces what the first one loaded.
class HtmlTemplateTest : public ::testing::Test {
protected:
    CHtmlTemplate& Loaded(const std::string& content) {
        WriteWholeFile(dir_.File("t.html"), content);
        EXPECT_TRUE(html_.Load(dir_.File("t.html")));
        return html_;
    }
    testsupport::TempDir dir_;
    CHtmlTemplate html_{Texts()};
};

// Loading turns CRLF and LF into LF and ends an unterminated last line; saving writes every line
// end as CRLF, so "three" comes back as "three\r\n".
TEST_F(HtmlTemplateTest, LineEndsBecomeCrLfAndALastLineGetsOne) {
    auto& t = Loaded("one\r\ntwo\nthree");
    EXPECT_EQ(t.Text(), "one\ntwo\nthree\n");
    t.SetOutputPath(dir_.File("r.htm"));
    EXPECT_TRUE(t.Save());
    EXPECT_EQ(ReadWholeFile(dir_.File("r.htm")), "one\r\ntwo\r\nthree\r\n");

    // An empty file loads and saves as empty: no line end is added where there is no line.
    CHtmlTemplate empty;
    WriteWholeFile(dir_.File("e.html"), "");
    EXPECT_TRUE(empty.Load(dir_.File("e.html")));
    empty.SetOutputPath(dir_.File("e.htm"));
    EXPECT_TRUE(empty.Save());
    EXPECT_EQ(ReadWholeFile(dir_.File("e.htm")), "");
}

// Each Replace takes the earliest occurrence still in the text and returns false once none is
// left, as the second EA103 call shows.
TEST_F(HtmlTemplateTest, FirstOccurrencesInDocumentOrder) {
    auto& t = Loaded("ID101 ID101 RID_TUBECOINSNUMBER RID_TUBE EA103 EA103");
    EXPECT_TRUE(t.Replace("ID101", "a", false));
    EXPECT_EQ(t.Text(), "a ID101 RID_TUBECOINSNUMBER RID_TUBE EA103 EA103\n");
    EXPECT_TRUE(t.Replace("ID101", "b", false));
    EXPECT_TRUE(t.Replace("RID_TUBE", "T", false)); // the front of the longer one
    EXPECT_EQ(t.Text(), "a b TCOINSNUMBER RID_TUBE EA103 EA103\n");
    EXPECT_TRUE(t.Replace("EA103", "", true));
    EXPECT_FALSE(t.Replace("EA103", "", true));
    EXPECT_EQ(t.Text(), "a b TCOINSNUMBER RID_TUBE  \n");
}

// The "EA302" that the first call inserted is skipped, so the second call reaches the template's
// own EA302 further along.
TEST_F(HtmlTemplateTest, InsertedTextIsNeverSearchedAgain) {
    auto& t = Loaded("<td>ID104</td><td>EA302</td>");
    EXPECT_TRUE(t.Replace("ID104", "EA302 hall", false));
    EXPECT_TRUE(t.Replace("EA302", "5-4-2012", false));
    EXPECT_EQ(t.Text(), "<td>EA302 hall</td><td>5-4-2012</td>\n");
    // Nor does a removal join its neighbours into a new placeholder.
    auto& u = Loaded("EAX103");
    // Removing X leaves the characters "EA103" side by side, yet they are not found as a
    // placeholder.
    EXPECT_TRUE(u.Replace("X", "", false));
    EXPECT_FALSE(u.Replace("EA103", "no", false));
}

// Id 99 has no text, so "[N]" is removed and only the space before it stays ahead of the newline.
TEST_F(HtmlTemplateTest, StringsAreEscapedAndAMissingOneRemovesThePlaceholder) {
    auto& t = Loaded("[L] [M] [N]");
    EXPECT_TRUE(t.ReplaceWithString(1, "[L]", false));
    EXPECT_TRUE(t.ReplaceWithString(2, "[M]", false));
    EXPECT_TRUE(t.ReplaceWithString(99, "[N]", false));
    EXPECT_EQ(t.Text(), "Label A&lt;B &amp; &quot;C&quot; \n");
}

// Load fails on a missing file, and Save fails when the output folder does not exist.
TEST_F(HtmlTemplateTest, LoadAndSaveFailuresAreReported) {
    CHtmlTemplate t;
    EXPECT_FALSE(t.Load(dir_.File("missing.html")));
    auto& u = Loaded("x");
    u.SetOutputPath(dir_.File("no/folder/r.htm"));
    EXPECT_FALSE(u.Save());
}

// SetCell(1) overwrites the second cell "0" with "7"; SetCell(2) is past the row's two cells and
// leaves no trace; the rows made with 3 and 4 render as odd and even.
TEST(HtmlTable, RendersExactly) {
    CHtmlTable table;
    table.className = "coinsTable";
    table.SetCaptionFromString(Texts(), 1);
    table.SetCaptionFromString(Texts(), 99); // no text: the caption stays
    auto head = MakeHeaderRow();
    head->AddStringCell(Texts(), 2);
    head->AddCellTagged("<th colspan=\"2\">", "x", "</th>");
    table.AddHeaderRow(std::move(head));
    auto row = MakeBodyRow(3);
    row->AddCell("12");
    row->AddCell("0");
    row->SetCell(1, "7");
    row->SetCell(2, "never");
    table.AddBodyRow(std::move(row));
    table.AddBodyRow(MakeBodyRow(4));
    EXPECT_EQ(table.Render(), "<table class=\"coinsTable\">\n"
                              "<caption>Label</caption>\n"
                              "<thead><tr><th>A&lt;B &amp; &quot;C&quot;</th>"
                              "<th colspan=\"2\">x</th></tr>\n</thead>\n"
                              "<tbody>\n"
                              "<tr class='odd'><td>12</td><td>7</td></tr>\n"
                              "<tr class='even'></tr>\n"
                              "</tbody>\n</table>");

    // A table with nothing set still renders every section, with an empty class and caption.
    CHtmlTable empty;
    EXPECT_EQ(empty.Render(), "<table class=\"\">\n<caption></caption>\n<thead></thead>\n"
                              "<tbody>\n</tbody>\n</table>");
}

// Only whole body cells added with AddCell match: header cells, tagged cells and the prefix "1"
// all give nullptr.
TEST(HtmlTable, FindRowComparesWholeBodyCells) {
    CHtmlTable table;
    auto head = MakeHeaderRow();
    head->AddCell("12");
    table.AddHeaderRow(std::move(head));
    EXPECT_EQ(table.FindRow("12"), nullptr); // header rows are not searched
    auto tagged = MakeBodyRow(1);
    tagged->AddCellTagged("<td class='x'>", "12", "</td>");
    table.AddBodyRow(std::move(tagged));
    EXPECT_EQ(table.FindRow("12"), nullptr);
    auto plain = MakeBodyRow(2);
    plain->AddCell("12");
    g_HtmlRow* added = table.AddBodyRow(std::move(plain));
    EXPECT_EQ(table.FindRow("12"), added);
    EXPECT_EQ(table.FindRow("1"), nullptr);
}

} // namespace
