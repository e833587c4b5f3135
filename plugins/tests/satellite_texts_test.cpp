// Each plug-in's Italian satellite against the plug-in's built-in texts: every text the window can
// ask for has an Italian one, the satellite names nothing the plug-in does not have, and every
// translation keeps the placeholders and line breaks the code fills in or lays out by.
#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/dynload.h"
#include "platform/resource_tables.h"
#include "uikit/resources.h"
#include "uikit/test/translation_check.h"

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
    uikit::test::ExpectCompleteTranslation(builtIn, t);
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
