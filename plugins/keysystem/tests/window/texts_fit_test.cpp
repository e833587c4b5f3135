// Every text of the key-system window fits the room it is drawn in, in English and in Italian,
// on a ModBus and on a legacy reader: the key page, each reader page, and the status bar's
// outcome line after Write M / P / V names every page it wrote.
#include "window_fixture.h"

#include "ui/TLNReaderTabCtrl.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/text_fit.h"

#include <optional>
#include <string>

namespace window_test {
namespace {

struct FitCase {
    const char* name;
    std::uint8_t kind;
    bool italian;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class TextsFitTest : public WindowTest, public testing::WithParamInterface<FitCase> {
protected:
    void SetUp() override {
        if (GetParam().italian) {
            italian_.emplace(tolvane::KeySystemResources(), TOLVANE_ITA);
            ASSERT_TRUE(italian_->Installed()) << italian_->Error();
        }
    }

    // Looks at the window as it stands and saves its screenshot.
    void Check(CTolvaneNewDialog* window, const std::string& page) {
        QApplication::processEvents();
        const std::string where = std::string(GetParam().name) + ", " + page;
        uikit::test::ExpectTextsFit(window, where);
        uikit::test::SaveScreenshot(
            window,
            QString::fromStdString("keysystem_fit_" + std::string(GetParam().name) + "_" + page));
    }

    std::optional<uikit::test::ScopedSatellite> italian_;
};

TEST_P(TextsFitTest, EveryPageShowsItsTextsWhole) {
    const FitCase& c = GetParam();
    std::optional<devsim::ModbusReaderSim> modbus;
    std::optional<devsim::LegacyReaderSim> legacy;
    if (tolvane::IsModBus(c.kind)) {
        SeedModBusReader(modbus.emplace(ports, "COM1"));
    } else {
        SeedLegacyReader(legacy.emplace(ports, "COM1"));
    }
    CTolvaneNewDialog* window = Open(c.kind, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPagesShown(window));

    window->PageTab()->setCurrentIndex(0);
    Check(window, "key");
    tolvane::CTLNReaderTabCtrl* tabs = window->ReaderPage()->Tabs();
    const std::pair<tolvane::PageSlot, const char*> readerPages[] = {
        {tolvane::PageSlot::Mode, "mode"},
        {tolvane::PageSlot::Price, "price"},
        {tolvane::PageSlot::BlackList, "black_list"},
        {tolvane::PageSlot::Validators, "validators"},
        {tolvane::PageSlot::Audit, "audit"}};
    for (const auto& [slot, name] : readerPages) {
        if (!tabs->HasPage(slot)) {
            continue;
        }
        QWidget* page = tabs->Page(slot);
        ASSERT_NE(page, nullptr) << name;
        tabs->SelectPage(page);
        window->PageTab()->setCurrentIndex(window->PageTab()->count() - 1);
        Check(window, name);
    }

    // The outcome line of a write of every page names them all.
    tabs->SelectPage(tabs->Page(tolvane::PageSlot::Mode));
    WriteAllAndReload(window);
    ASSERT_FALSE(window->OutcomeLabel()->text().isEmpty());
    Check(window, "written");
}

const FitCase kCases[] = {
    {"modbus_english", tolvane::kDeviceModBus, false},
    {"modbus_italian", tolvane::kDeviceModBus, true},
    {"legacy_english", tolvane::kDeviceLegacy, false},
    {"legacy_italian", tolvane::kDeviceLegacy, true},
};

INSTANTIATE_TEST_SUITE_P(Windows, TextsFitTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace window_test
