/*
 * Checks the report generator's tag replacement and HTML escaping, first with a table run as a
 * parameterised suite and then with direct tests. ReplaceTag rewrites the string in place and
 * returns whether anything was replaced. The table fixes its search rules: every non-overlapping
 * occurrence is replaced, case counts, inserted text is not searched again and an empty tag
 * matches nothing. HtmlEscape and ReplaceTagEscaped show that a value is escaped before it goes
 * in, so it cannot open or close markup around the tag.
 */
#include <gtest/gtest.h>

#include "pluginsupport/ReportGenerator.h"

namespace {

// One table row: the input text, the tag and value passed to ReplaceTag, the return value it must
// give and the text it must leave; what labels failures.
struct ReplaceCase {
    const char* what;
    const char* text;
    const char* tag;
    const char* value;
    bool replaced;
    const char* result;
};

const ReplaceCase kReplace[] = {
    {"missing tag leaves the text", "<p>RID_DATE</p>", "RID_TIME", "x", false, "<p>RID_DATE</p>"},
    {"every occurrence in one call", "RID_A, RID_A and RID_A", "RID_A", "1", true, "1, 1 and 1"},
    {"value containing the tag is not searched again", "[RID_A][RID_A]", "RID_A", "RID_A RID_A",
     true, "[RID_A RID_A][RID_A RID_A]"},
    {"case-sensitive", "rid_a RID_A", "RID_A", "x", true, "rid_a x"},
    {"empty value removes the tag", "a RID_A b", "RID_A", "", true, "a  b"},
    {"empty tag replaces nothing", "abc", "", "x", false, "abc"},
    {"overlapping occurrences found once", "AAAA", "AA", "b", true, "bb"},
    {"prefix tag replaced inside a longer tag", "RID_AUDITDATE RID_AUDIT", "RID_AUDIT", "x", true,
     "xDATE x"},
    {"longer value grows the text", "<td>V</td><td>V</td>", "V", "12345", true,
     "<td>12345</td><td>12345</td>"},
    {"tag at both ends", "TAGmiddleTAG", "TAG", "", true, "middle"},
};

// Lets gtest print a failing parameter by its description instead of as a byte dump of the struct.
void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.what;
}

class ReplaceTagCase : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTagCase, Replaces) {
    const ReplaceCase& c = GetParam();
    std::string text = c.text;
    CReportGenerator generator;
    EXPECT_EQ(generator.ReplaceTag(text, c.tag, c.value), c.replaced) << c.what;
    EXPECT_EQ(text, c.result) << c.what;
}

// Names each instance by its index in kReplace (Case0, Case1, ...), because the descriptions
// contain spaces and punctuation that gtest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTagCase, ::testing::ValuesIn(kReplace),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(HtmlEscape, EscapesMarkupCharacters) {
    EXPECT_EQ(HtmlEscape(""), "");
    // Non-ASCII UTF-8 bytes and ordinary punctuation pass through unchanged; only markup
    // characters are replaced.
    EXPECT_EQ(HtmlEscape("Caf\xC3\xA9 12,50"), "Caf\xC3\xA9 12,50");
    EXPECT_EQ(HtmlEscape("<script>alert('x') & \"y\"</script>"),
              "&lt;script&gt;alert(&#39;x&#39;) &amp; &quot;y&quot;&lt;/script&gt;");
    // An existing entity is escaped again: its ampersand becomes &amp;, giving &amp;amp;.
    EXPECT_EQ(HtmlEscape("&amp;"), "&amp;amp;");
}

TEST(HtmlEscape, EscapedReplacementCannotInjectMarkup) {
    std::string text = "<td title=\"RID_SERIAL\">RID_SERIAL</td><td>RID_NAME</td>";
    CReportGenerator generator;
    EXPECT_TRUE(generator.ReplaceTagEscaped(text, "RID_SERIAL", "\"><b>1</b>"));
    EXPECT_TRUE(generator.ReplaceTagEscaped(text, "RID_NAME", "M&M"));
    // An absent tag returns false and leaves the text as the first two calls made it.
    EXPECT_FALSE(generator.ReplaceTagEscaped(text, "RID_NONE", "x"));
    EXPECT_EQ(text, "<td title=\"&quot;&gt;&lt;b&gt;1&lt;/b&gt;\">&quot;&gt;&lt;b&gt;1&lt;/b&gt;"
                    "</td><td>M&amp;M</td>");
}

} // namespace
