// The plug-ins' shared start: the registered "Pathname" reaches the language's module name,
// the module path (the object's own or the plug-in's string) and the help path when it fits the
// plug-in's path buffer with its terminator; otherwise the file the code was loaded from does.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/dynload.h"
#include "platform/path_text.h"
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
    // Without a registered path that fits, the plug-in's own file: here the test program.
    const std::string own = platform::ProgramPath();
    const std::string ownHelp = platform::HelpPathFor(own);
    const StartCase cases[] = {
        {"nothing registered", std::nullopt, 1000, std::nullopt, own, own, ownHelp},
        {"registered", "/opt/pantegra/PanTegra-Demo.so", 1000, std::nullopt,
         "/opt/pantegra/PanTegra-Demo.so", "/opt/pantegra/PanTegra-Demo.so",
         "/opt/pantegra/PanTegra-Demo.chm"},
        {"registered empty", "", 1000, std::nullopt, own, own, ownHelp},
        // 19 characters and the terminator.
        {"exactly fits", "/a/PanTegra-Demo.so", 20, std::nullopt, "/a/PanTegra-Demo.so",
         "/a/PanTegra-Demo.so", "/a/PanTegra-Demo.chm"},
        {"one byte too long", "/a/PanTegra-Demo.so", 19, std::nullopt, own, own, ownHelp},
        {"into the plug-in's string", "/opt/pantegra/PanTegra-Demo.so", 1000,
         "/old/PanTegra-Demo.so", "/opt/pantegra/PanTegra-Demo.so",
         "/opt/pantegra/PanTegra-Demo.so", "/opt/pantegra/PanTegra-Demo.chm"},
        // The plug-in's string is filled from its own file as well.
        {"plug-in's string, nothing registered", std::nullopt, 1000, "/old/PanTegra-Demo.so", own,
         own, ownHelp},
        {"plug-in's string, too long", "/a/PanTegra-Demo.so", 19, "/old/PanTegra-Demo.so", own, own,
         ownHelp},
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
