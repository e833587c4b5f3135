// The plug-ins' shared start: the registered "Pathname" reaches the language's module name,
// the module path (the object's own or the plug-in's string) and the help path, but only when
// it fits the plug-in's path buffer with its terminator.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pluginsupport/PluginApp.h"
#include "testsupport/TestHive.h"

namespace {

constexpr const char* kSubkey = "Demo-Professional-Release";
const std::string kRegistrationKey = std::string(testsupport::kRegistered) + "\\" + kSubkey;

pantegra::UiLanguageOptions DemoLanguage() {
    return pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-Demo",
                                           "PanTegra-Demo.so", "PanTegra-Demo");
}

struct StartCase {
    const char* what;
    std::optional<std::string> registered;
    std::size_t pathBuffer;
    // The plug-in's own path string before the start; unset: the object keeps the path.
    std::optional<std::string> pluginPath;
    std::string modulePath;
    std::string moduleName;
    std::string helpPath;
};

TEST(PluginApp, StartTakesTheRegisteredPathThatFitsTheBuffer) {
    const StartCase cases[] = {
        {"nothing registered", std::nullopt, 1000, std::nullopt, "", "", ".chm"},
        {"registered", "/opt/pantegra/PanTegra-Demo.so", 1000, std::nullopt,
         "/opt/pantegra/PanTegra-Demo.so", "/opt/pantegra/PanTegra-Demo.so",
         "/opt/pantegra/PanTegra-Demo.chm"},
        // 19 characters and the terminator.
        {"exactly fits", "/a/PanTegra-Demo.so", 20, std::nullopt, "/a/PanTegra-Demo.so",
         "/a/PanTegra-Demo.so", "/a/PanTegra-Demo.chm"},
        {"one byte too long", "/a/PanTegra-Demo.so", 19, std::nullopt, "", "", ".chm"},
        {"into the plug-in's string", "/opt/pantegra/PanTegra-Demo.so", 1000,
         "/old/PanTegra-Demo.so", "/opt/pantegra/PanTegra-Demo.so",
         "/opt/pantegra/PanTegra-Demo.so", "/opt/pantegra/PanTegra-Demo.chm"},
        // The plug-in's string keeps what it had and the help path follows it.
        {"plug-in's string, nothing registered", std::nullopt, 1000, "/old/PanTegra-Demo.so",
         "/old/PanTegra-Demo.so", "", "/old/PanTegra-Demo.chm"},
        {"plug-in's string, too long", "/a/PanTegra-Demo.so", 19, "/old/PanTegra-Demo.so",
         "/old/PanTegra-Demo.so", "", "/old/PanTegra-Demo.chm"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TestHive hklm;
        testsupport::TestHive hkcu(testsupport::TestHive::Root::CurrentUser);
        if (c.registered) {
            hklm.AddPlugin(kSubkey, "Demo Professional", *c.registered, 1);
        }
        hklm.Write();
        hkcu.Write();
        const auto resources = [](const PantegraResourceTables*) { return true; };
        std::string pluginPath = c.pluginPath.value_or("");
        std::optional<pluginsupport::CPluginApp> app;
        if (c.pluginPath) {
            app.emplace(DemoLanguage(), resources, pluginPath);
        } else {
            app.emplace(DemoLanguage(), resources);
        }
        EXPECT_TRUE(app->InitInstance(kRegistrationKey.c_str(), c.pathBuffer));
        EXPECT_EQ(app->ModulePath(), c.modulePath);
        EXPECT_EQ(app->Language().ModuleName(), c.moduleName);
        EXPECT_EQ(app->HelpFilePath(), c.helpPath);
        // The plug-in's string is the one filled, or stays untouched when the object keeps
        // the path itself.
        EXPECT_EQ(pluginPath, c.pluginPath ? c.modulePath : "");
    }
}

} // namespace
