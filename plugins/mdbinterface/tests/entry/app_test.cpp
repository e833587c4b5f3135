// The application object: the registered "Pathname" gives the language module and the help
// path; without a registration both come from the file the plug-in's code was loaded from (here
// the test program).
#include <gtest/gtest.h>

#include "entry/MdbApp.h"
#include "platform/dynload.h"
#include "platform/path_text.h"
#include "testsupport/TestHive.h"

TEST(MdbApp, HelpPathFollowsTheRegistration) {
    {
        testsupport::TestHive hklm;
        testsupport::TestHive hkcu(testsupport::TestHive::Root::CurrentUser);
        hklm.AddPlugin("TQ3-MDB-Professional-Release", "TQ3-MDB Professional",
                       "/opt/pantegra/PanTegra-TQ3-MDB.so", 1);
        hklm.Write();
        hkcu.Write();
        CPanTegraTQ3MDBApp app;
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(app.ModulePath(), "/opt/pantegra/PanTegra-TQ3-MDB.so");
        EXPECT_EQ(app.HelpFilePath(), "/opt/pantegra/PanTegra-TQ3-MDB.chm");
    }
    {
        testsupport::TestHive hklm;
        testsupport::TestHive hkcu(testsupport::TestHive::Root::CurrentUser);
        hklm.Write();
        hkcu.Write();
        CPanTegraTQ3MDBApp app;
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(app.ModulePath(), platform::ProgramPath());
        EXPECT_EQ(app.HelpFilePath(), platform::HelpPathFor(platform::ProgramPath()));
    }
}

TEST(MdbApp, HelpPathTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/PanTegra-TQ3-MDB.so", "/a/b/PanTegra-TQ3-MDB.chm"},
        {"/a/b.d/plugin", "/a/b.d/plugin.chm"},
        {"plugin", ".chm"},
        {"", ".chm"},
        {"x.y.z", "x.y.chm"},
    };
    for (const auto& [path, help] : cases) {
        EXPECT_EQ(platform::HelpPathFor(path), help) << path;
    }
}
