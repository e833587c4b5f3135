// Each plug-in's Italian satellite against the plug-in's built-in texts: every text the window can
// ask for has an Italian one, the satellite names nothing the plug-in does not have, and every
// translation keeps the placeholders and line breaks the code fills in or lays out by.
#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dynload.h"
#include "platform/resource_tables.h"
#include "uikit/resources.h"

namespace tq3mdb {
uikit::CResourceModule& MdbResources();
}
namespace cambiora {
uikit::CResourceModule& KGResources();
}
namespace qv4hd {
uikit::CResourceModule& ValidatorResources();
}
namespace tolvane {
uikit::CResourceModule& KeySystemResources();
}
namespace tallivon {
uikit::CResourceModule& TallivonResources();
}

namespace {

struct SatelliteCase {
    const char* plugin;
    uikit::CResourceModule& (*builtIn)();
    const char* satellitePath;
};

void PrintTo(const SatelliteCase& c, std::ostream* os) {
    *os << c.plugin;
}

const SatelliteCase kCases[] = {
    {"TQ3-MDB", &tq3mdb::MdbResources, PANTEGRA_MDBINTERFACE_ITA},
    {"Tallivon", &tallivon::TallivonResources, PANTEGRA_DATAKEY_ITA},
    {"Cambiora", &cambiora::KGResources, PANTEGRA_CHANGEGIVER_ITA},
    {"QV4HD", &qv4hd::ValidatorResources, PANTEGRA_VALIDATOR_ITA},
    {"Tolvane", &tolvane::KeySystemResources, PANTEGRA_KEYSYSTEM_ITA},
};

// What a text must keep: positional arguments (%1) in any order, printf conversions in their
// order, and the count of line breaks and tabs (menu shortcuts follow a tab).
struct Shape {
    std::multiset<std::string> positional;
    std::vector<std::string> conversions;
    long lineBreaks = 0;
    long tabs = 0;
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const std::string& text) {
    static const std::regex kToken(
        R"(%[0-9]+|%%|%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l|z)?[diuxXsScfgp])");
    Shape shape;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kToken);
         it != std::sregex_iterator(); ++it) {
        const std::string token = it->str();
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

class SatelliteTexts : public testing::TestWithParam<SatelliteCase> {};

TEST_P(SatelliteTexts, EveryTextTranslatedWithItsPlaceholders) {
    const SatelliteCase& c = GetParam();
    platform::DynLibrary library;
    ASSERT_TRUE(library.Load(c.satellitePath)) << library.LastError();
    const auto get = library.Function<uikit::GetResourceTablesFn>(PANTEGRA_SATELLITE_EXPORT_NAME);
    ASSERT_NE(get, nullptr) << library.LastError();
    const uikit::ResourceTables& t = *get();
    ASSERT_EQ(t.abiVersion, PANTEGRA_RESOURCE_ABI_VERSION);

    const uikit::CResourceModule& builtIn = c.builtIn();
    ASSERT_FALSE(builtIn.HasSatellite());

    auto check = [](const std::string& what, const std::string& english,
                    const std::string& italian) {
        EXPECT_FALSE(italian.empty()) << what << " is empty";
        const Shape want = ShapeOf(english);
        const Shape got = ShapeOf(italian);
        EXPECT_TRUE(want == got) << what << ": \"" << italian << "\" has " << Describe(got)
                                 << ", the English \"" << english << "\" has " << Describe(want);
    };

    std::map<std::uint32_t, std::string> strings;
    for (std::uint32_t i = 0; i < t.stringCount; ++i) {
        const auto& e = t.strings[i];
        const std::string what = "string " + std::to_string(e.id);
        EXPECT_TRUE(strings.emplace(e.id, e.text ? e.text : "").second) << what << " twice";
        EXPECT_TRUE(builtIn.HasString(e.id)) << what << " is not one of the plug-in's";
    }
    for (std::uint32_t id : builtIn.BuiltInStringIds()) {
        const std::string what = "string " + std::to_string(id);
        const auto it = strings.find(id);
        if (it == strings.end()) {
            ADD_FAILURE() << what << " (\"" << builtIn.String(id).toStdString()
                          << "\") has no Italian text";
            continue;
        }
        check(what, builtIn.String(id).toStdString(), it->second);
    }

    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> items;
    for (std::uint32_t i = 0; i < t.dialogItemCount; ++i) {
        const auto& e = t.dialogItems[i];
        const std::string what = "item " + std::to_string(e.owner) + "/" + std::to_string(e.item);
        EXPECT_TRUE(items.emplace(std::pair(e.owner, e.item), e.text ? e.text : "").second)
            << what << " twice";
        EXPECT_TRUE(builtIn.HasDialogText(e.owner, e.item))
            << what << " is not one of the plug-in's";
    }
    for (const auto& [owner, item] : builtIn.BuiltInDialogItems()) {
        const std::string what = "item " + std::to_string(owner) + "/" + std::to_string(item);
        const std::string english = builtIn.DialogText(owner, item).toStdString();
        const auto it = items.find({owner, item});
        if (it == items.end()) {
            ADD_FAILURE() << what << " (\"" << english << "\") has no Italian text";
            continue;
        }
        check(what, english, it->second);
    }

    std::map<std::string, std::string> keyed;
    for (std::uint32_t i = 0; i < t.keyedCount; ++i)
        if (t.keyed[i].key)
            keyed.emplace(t.keyed[i].key, t.keyed[i].text ? t.keyed[i].text : "");
    for (const std::string& key : builtIn.BuiltInKeys()) {
        const auto it = keyed.find(key);
        if (it == keyed.end()) {
            ADD_FAILURE() << "text \"" << key << "\" has no Italian text";
            continue;
        }
        check("text " + key, builtIn.Text(key).toStdString(), it->second);
    }
    for (const auto& [key, text] : keyed)
        EXPECT_FALSE(builtIn.Text(key).isEmpty())
            << "text \"" << key << "\" is not one of the plug-in's";
}

INSTANTIATE_TEST_SUITE_P(Plugins, SatelliteTexts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SatelliteCase>& info) {
                             std::string name = info.param.plugin;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
