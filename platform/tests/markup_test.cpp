/*
 * Builds a document with AddElem and AddChildElem and checks the exact text GetDoc returns. It
 * also parses text with SetDoc, finds the root with FindElem, and walks its children with
 * FindChildElem. The child search starts after the current child until ResetChildPos rewinds it.
 */
#include "platform/markup.h"

#include <gtest/gtest.h>

using platform::CMarkup;

TEST(Markup, WritesOneElementPerLineWithCrLfAndNoDeclaration) {
    CMarkup xml;
    xml.Clear();
    ASSERT_TRUE(xml.AddElem("ROOT"));
    ASSERT_TRUE(xml.AddChildElem("Location", "12"));
    ASSERT_TRUE(xml.AddChildElem("Name", "a<b&c"));
    // Each element sits on its own line ending in CRLF, with no XML declaration, and child data is
    // escaped, so "<" becomes "&lt;" and "&" becomes "&amp;".
    EXPECT_EQ(xml.GetDoc(), "<ROOT>\r\n<Location>12</Location>\r\n<Name>a&lt;b&amp;c</Name>\r\n"
                            "</ROOT>\r\n");
}

TEST(Markup, ChildBeforeAnyElementIsRefused) {
    CMarkup xml;
    EXPECT_FALSE(xml.AddChildElem("A", "1"));
    EXPECT_EQ(xml.GetDoc(), "");
}

TEST(Markup, FindsChildrenByExactNameFromTheCurrentPosition) {
    CMarkup xml;
    // The leading comment and the whitespace between elements must not stop the parse.
    ASSERT_TRUE(xml.SetDoc("<!-- c --><Other>\n  <B>2</B>\n<A>1</A><a>x</a><A>3</A></Other>"));
    ASSERT_TRUE(xml.FindElem());
    ASSERT_TRUE(xml.FindChildElem("A"));
    EXPECT_EQ(xml.GetChildData(), "1");
    ASSERT_TRUE(xml.FindChildElem("A")); // the next one after the current child
    EXPECT_EQ(xml.GetChildData(), "3");
    EXPECT_FALSE(xml.FindChildElem("B")); // B lies before the position
    xml.ResetChildPos();
    ASSERT_TRUE(xml.FindChildElem("B"));
    EXPECT_EQ(xml.GetChildData(), "2");
    xml.ResetChildPos();
    // Name matching is case-sensitive, so "b" finds nothing even after a rewind.
    EXPECT_FALSE(xml.FindChildElem("b"));
}

TEST(Markup, FindElemByNameAndBrokenText) {
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc("<R><X>1</X></R>"));
    EXPECT_FALSE(xml.FindElem("S"));
    EXPECT_TRUE(xml.FindElem("R"));
    // The X element is never closed, so the parse fails and leaves no element to find.
    EXPECT_FALSE(xml.SetDoc("<R><X>1</R>"));
    EXPECT_FALSE(xml.FindElem());
    EXPECT_FALSE(xml.SetDoc(""));
    EXPECT_FALSE(xml.FindElem());
    EXPECT_FALSE(xml.FindChildElem("X"));
}
