/*
 * Checks a translation's resource tables against the English module for numbered strings, dialog
 * items and texts keyed by name. For each kind it maps the translated entries and reports ones
 * English lacks. It then walks English's built-in entries, reporting any without a translation and
 * comparing each found text's shape, built by ShapeOf, with the English one. Strings and dialog
 * items are also checked for duplicates.
 */
#include "uikit/test/translation_check.h"

#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "uikit/resources.h"

namespace uikit::test {
namespace {

// What a text must keep: positional arguments (%1) in any order, printf conversions in their
// order, and the count of line breaks and tabs (menu shortcuts follow a tab).
struct Shape {
    // Sorted multiset: "%2 %1" and "%1 %2" give equal shapes, but a missing or doubled %1 does
    // not.
    std::multiset<std::string> positional;
    // Kept in order, so "%s %d" against "%d %s" differs.
    std::vector<std::string> conversions;
    long lineBreaks = 0;
    long tabs = 0;
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const std::string& text) {
    // Matches %N, %% and printf conversions with flags, precision and length, e.g. "%-5.2ld".
    static const std::regex kToken(
        R"(%[0-9]+|%%|%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|z)?[diuxXsScfgp])");
    Shape shape;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kToken);
         it != std::sregex_iterator(); ++it) {
        const std::string token = it->str();
        // A token of '%' followed only by digits, like %12, is positional; %% and every printf
        // conversion go to conversions, so "100%%" must keep its %% in the translation.
        if (token.size() > 1 && token[1] >= '0' && token[1] <= '9' &&
            token.find_first_not_of("0123456789", 1) == std::string::npos)
            shape.positional.insert(token);
        else
            shape.conversions.push_back(token);
    }
    for (char c : text) {
        shape.lineBreaks += c == '\n';
        shape.tabs += c == '\t';
    }
    return shape;
}

std::string Describe(const Shape& s) {
    std::string out = "[";
    for (const auto& p : s.positional)
        out += p + " ";
    for (const auto& c : s.conversions)
        out += c + " ";
    return out + "] " + std::to_string(s.lineBreaks) + " line break(s), " + std::to_string(s.tabs) +
           " tab(s)";
}

void ExpectSameShape(const std::string& what, const std::string& english,
                     const std::string& translated) {
    // An empty translation fails here, and its shape is still compared below.
    EXPECT_FALSE(translated.empty()) << what << " is empty";
    const Shape want = ShapeOf(english);
    const Shape got = ShapeOf(translated);
    EXPECT_TRUE(want == got) << what << ": \"" << translated << "\" has " << Describe(got)
                             << ", the English \"" << english << "\" has " << Describe(want);
}

} // namespace

void ExpectCompleteTranslation(const CResourceModule& english, const ResourceTables& t) {
    // ASSERT returns from the function on a mismatch, so no table is read.
    ASSERT_EQ(t.abiVersion, PANTEGRA_RESOURCE_ABI_VERSION);

    std::map<std::uint32_t, std::string> strings;
    for (std::uint32_t i = 0; i < t.stringCount; ++i) {
        const auto& e = t.strings[i];
        const std::string what = "string " + std::to_string(e.id);
        // emplace returns false for an id already present and keeps the first text; a null text
        // becomes empty, which the shape check then reports for a built-in id.
        EXPECT_TRUE(strings.emplace(e.id, e.text ? e.text : "").second) << what << " twice";
        EXPECT_TRUE(english.HasString(e.id)) << what << " is not one of the English texts";
    }
    // Every built-in English id needs a translation; a missing one is reported with its English
    // text.
    for (std::uint32_t id : english.BuiltInStringIds()) {
        const std::string what = "string " + std::to_string(id);
        const auto it = strings.find(id);
        if (it == strings.end()) {
            ADD_FAILURE() << what << " (\"" << english.String(id).toStdString()
                          << "\") has no translation";
            continue;
        }
        ExpectSameShape(what, english.String(id).toStdString(), it->second);
    }

    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> items;
    for (std::uint32_t i = 0; i < t.dialogItemCount; ++i) {
        const auto& e = t.dialogItems[i];
        const std::string what = "item " + std::to_string(e.owner) + "/" + std::to_string(e.item);
        EXPECT_TRUE(items.emplace(std::pair(e.owner, e.item), e.text ? e.text : "").second)
            << what << " twice";
        EXPECT_TRUE(english.HasDialogText(e.owner, e.item))
            << what << " is not one of the English texts";
    }
    for (const auto& [owner, item] : english.BuiltInDialogItems()) {
        const std::string what = "item " + std::to_string(owner) + "/" + std::to_string(item);
        const std::string text = english.DialogText(owner, item).toStdString();
        const auto it = items.find({owner, item});
        if (it == items.end()) {
            ADD_FAILURE() << what << " (\"" << text << "\") has no translation";
            continue;
        }
        ExpectSameShape(what, text, it->second);
    }

    std::map<std::string, std::string> keyed;
    // Entries with a null key are skipped; a duplicate key keeps the first text without any
    // report.
    for (std::uint32_t i = 0; i < t.keyedCount; ++i)
        if (t.keyed[i].key)
            keyed.emplace(t.keyed[i].key, t.keyed[i].text ? t.keyed[i].text : "");
    for (const std::string& key : english.BuiltInKeys()) {
        const auto it = keyed.find(key);
        if (it == keyed.end()) {
            ADD_FAILURE() << "text \"" << key << "\" has no translation";
            continue;
        }
        ExpectSameShape("text " + key, english.Text(key).toStdString(), it->second);
    }
    // A key whose English text is empty counts as not one of the English texts.
    for (const auto& [key, text] : keyed)
        EXPECT_FALSE(english.Text(key).isEmpty())
            << "text \"" << key << "\" is not one of the English texts";
}

} // namespace uikit::test
