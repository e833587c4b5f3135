// Module texts: built-in tables, a satellite library replacing them with fallback, and module
// separation.
#include <dlfcn.h>

#include <thread>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "uikit/resources.h"
#include "uikit/test/application.h"

namespace uikit {
namespace {

// Ids 101 and 111 are replaced by the test satellite and 112 is not, so 112 is the id that shows
// the fall-back to these built-in texts.
constexpr StringEntry kHostStrings[] = {
    {101, "Please restart %1"},
    {111, "Autodetect"},
    {112, "Device"},
};
// Entries are keyed by dialog id and control id; control 0 carries the dialog's own title, which
// ApplyDialogTexts puts into windowTitle. The satellite covers controls 0 and 1000 of dialog 311,
// so 1002 keeps this English text.
constexpr DialogEntry kHostDialogs[] = {
    {311, 0, "Connect New Device"},
    {311, 1000, "Select Device"},
    {311, 1002, "Select Connection"},
};
// Only "menu.file" has a satellite text, so "menu.help" always answers from here.
constexpr KeyedEntry kHostKeyed[] = {
    {"menu.file", "&File"},
    {"menu.help", "&Help"},
};
constexpr ResourceTables kHostTables = MakeResourceTables(kHostStrings, kHostDialogs, kHostKeyed);

// Uses id 111 like the host with another text, so a lookup that reached the wrong module's tables
// would show up in EachModuleAnswersWithItsOwnTables.
constexpr StringEntry kPluginStrings[] = {{111, "Ping: OK"}};
constexpr ResourceTables kPluginTables = MakeResourceTables(kPluginStrings);

// The test satellite, opened as the language loader opens one.
class Satellite {
public:
    // RTLD_NOW resolves every symbol at load and RTLD_LOCAL keeps the library's symbols out of the
    // global scope. If the load fails, handle_ stays null and Tables() returns nullptr, which the
    // tests report together with dlerror().
    Satellite() : handle_(dlopen(UIKIT_TEST_SATELLITE, RTLD_NOW | RTLD_LOCAL)) {}
    ~Satellite() { Close(); }
    // Nulls the handle after closing, so the destructor does not close a library that Close
    // already closed.
    void Close() {
        if (handle_)
            dlclose(handle_);
        handle_ = nullptr;
    }
    const ResourceTables* Tables() const {
        if (!handle_)
            return nullptr;
        // Looks the table getter up by its exported name; a library without it gives nullptr
        // rather than tables.
        auto fn =
            reinterpret_cast<GetResourceTablesFn>(dlsym(handle_, PANTEGRA_SATELLITE_EXPORT_NAME));
        return fn ? fn() : nullptr;
    }

private:
    void* handle_;
};

TEST(Resources, BuiltInTextsAnswerAndMissingOnesAreEmpty) {
    const CResourceModule module(kHostTables);
    EXPECT_EQ(module.String(101), "Please restart %1");
    EXPECT_TRUE(module.HasString(112));
    EXPECT_FALSE(module.HasString(999));
    EXPECT_EQ(module.String(999), "");
    EXPECT_EQ(module.DialogText(311, 0), "Connect New Device");
    EXPECT_EQ(module.DialogText(311, 4711), "");
    EXPECT_EQ(module.Text("menu.help"), "&Help");
    EXPECT_EQ(module.Text("menu.none"), "");
    EXPECT_FALSE(module.HasSatellite());
}

TEST(Resources, SatelliteReplacesTextsAndFallsBackToBuiltInOnes) {
    CResourceModule module(kHostTables);
    Satellite satellite;
    const ResourceTables* tables = satellite.Tables();
    ASSERT_NE(tables, nullptr) << dlerror();
    ASSERT_TRUE(module.SetSatellite(tables));
    EXPECT_TRUE(module.HasSatellite());
    EXPECT_EQ(module.String(101), "Riavviare %1");
    EXPECT_EQ(module.String(111), "Rilevamento automatico");
    EXPECT_EQ(module.String(112), "Device"); // not in the satellite
    EXPECT_EQ(module.DialogText(311, 0), "Collega nuovo dispositivo");
    EXPECT_EQ(module.DialogText(311, 1002), "Select Connection");
    EXPECT_EQ(module.Text("menu.file"), "&File (IT)");
    EXPECT_EQ(module.Text("menu.help"), "&Help");

    // The texts were taken over: they outlive the library.
    satellite.Close();
    // The library is closed and may be unloaded, so this answer shows that SetSatellite kept its
    // own copy of the texts and does not read them from the library.
    EXPECT_EQ(module.String(101), "Riavviare %1");

    // Passing nullptr removes the satellite, is accepted, and brings the built-in texts back.
    ASSERT_TRUE(module.SetSatellite(nullptr));
    EXPECT_FALSE(module.HasSatellite());
    EXPECT_EQ(module.String(101), "Please restart %1");
}

TEST(Resources, MalformedSatelliteTablesAreRefused) {
    CResourceModule module(kHostTables);
    Satellite satellite;
    ASSERT_TRUE(module.SetSatellite(satellite.Tables()));

    // A table that announces the next ABI version is refused, whatever its entries are.
    ResourceTables otherAbi = MakeResourceTables(kPluginStrings);
    otherAbi.abiVersion = PANTEGRA_RESOURCE_ABI_VERSION + 1;
    EXPECT_FALSE(module.SetSatellite(&otherAbi));
    ResourceTables nullArray = MakeResourceTables({});
    // Claims three strings with no entries behind them; the module must refuse it instead of
    // reading them.
    nullArray.stringCount = 3;
    EXPECT_FALSE(module.SetSatellite(&nullArray));
    // A refused table leaves the satellite installed earlier in place.
    EXPECT_EQ(module.String(101), "Riavviare %1"); // the installed satellite stays
}

TEST(Resources, EachModuleAnswersWithItsOwnTables) {
    CResourceModule host(kHostTables);
    CResourceModule plugin(kPluginTables);
    Satellite satellite;
    ASSERT_TRUE(host.SetSatellite(satellite.Tables()));
    EXPECT_EQ(plugin.String(111), "Ping: OK");
    EXPECT_EQ(plugin.String(101), "");
    EXPECT_FALSE(plugin.HasSatellite());
}

// The reader must only ever see one of the two whole texts while the main thread swaps tables.
// Even turns install the satellite and odd turns remove it, so after 200 turns the module ends
// without one.
TEST(Resources, LookUpsFromWorkersWhileTheSatelliteChanges) {
    CResourceModule module(kHostTables);
    Satellite satellite;
    const ResourceTables* tables = satellite.Tables();
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            const QString s = module.String(101);
            ASSERT_TRUE(s == "Riavviare %1" || s == "Please restart %1");
        }
    });
    for (int i = 0; i < 200; ++i)
        module.SetSatellite(i % 2 ? nullptr : tables);
    reader.join();
}

TEST(Resources, DialogTextsGoToTheControlsByTheirIds) {
    test::EnsureApplication();
    CResourceModule module(kHostTables);
    Satellite satellite;
    ASSERT_TRUE(module.SetSatellite(satellite.Tables()));
    QWidget dialog;
    auto* group = new QGroupBox("x", &dialog);
    auto* label = new QLabel("x", group);
    auto* button = new QPushButton("keep", &dialog);
    // Group 1000 gets the satellite's text, label 1002 falls back to the host's, and button 1 has
    // no entry in either table, so its text stays. The label sits inside the group, so lookup by
    // id reaches controls below the dialog's direct children.
    SetControlId(group, 1000);
    SetControlId(label, 1002);
    SetControlId(button, 1);
    module.ApplyDialogTexts(&dialog, 311);
    EXPECT_EQ(dialog.windowTitle(), "Collega nuovo dispositivo");
    EXPECT_EQ(group->title(), "Seleziona dispositivo");
    EXPECT_EQ(label->text(), "Select Connection");
    EXPECT_EQ(button->text(), "keep"); // no text for it
    EXPECT_EQ(FindControl(&dialog, 1002), label);
    EXPECT_EQ(FindControl(&dialog, 5), nullptr);
    EXPECT_EQ(ControlId(button), 1);
}

} // namespace
} // namespace uikit
