// The language loader on real satellite libraries copied into a folder of their own: the
// order in which languages are tried, the sublanguage fallbacks, the satellites' texts in the
// module's resources, the Language menu's list and choice, and the help-file copy.
#include "common/ui_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry.h"
#include "testsupport/Fifo.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/resources.h"

namespace {

namespace fs = std::filesystem;
using pantegra::CUiLanguage;
using pantegra::EnvironmentLanguages;
using platform::Hive;
using platform::Registry;
using testsupport::ReadWholeFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

constexpr const char* kPluginKey = "Software\\Velmora Group\\PanTegra-Tolvane";

// The built satellites, by the abbreviation they are installed under. "ITS" is an Italian
// (Switzerland) satellite; "XXX" names one without a version block.
std::string FixtureFor(const std::string& abbreviation) {
    if (abbreviation == "ITA") {
        return SAT_ITA;
    }
    if (abbreviation == "DEU") {
        return SAT_DEU;
    }
    if (abbreviation == "ITS") {
        return SAT_ITS;
    }
    return SAT_PLAIN;
}

// A program folder: "pantegra" (English version block), satellites beside it, its own HKCU.
class ProgramFolder {
public:
    ProgramFolder() : hkcu_("PANTEGRA_HKCU", dir_.File("HKCU.reg")) {
        fs::copy_file(SAT_ENU, Program());
    }
    std::string Program() const { return dir_.File("pantegra"); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    const std::string& Path() const { return dir_.Path(); }

    // "<stem><abbreviation>.so" from the fixture; a trailing "!" installs a file that is no
    // library at all.
    void Install(const std::string& stem, std::string abbreviation) const {
        const bool broken = abbreviation.ends_with('!');
        if (broken) {
            abbreviation.pop_back();
        }
        const std::string target = dir_.File(stem + abbreviation + ".so");
        if (broken) {
            WriteWholeFile(target, "not a library");
        } else {
            fs::copy_file(FixtureFor(abbreviation), target);
        }
    }

private:
    TempDir dir_;
    ScopedEnv hkcu_;
};

pantegra::UiLanguageOptions HostOptions(const ProgramFolder& folder, EnvironmentLanguages env) {
    auto options = pantegra::HostLanguageOptions();
    options.programPath = folder.Program();
    options.environment = env;
    return options;
}

pantegra::UiLanguageOptions PluginOptions(const ProgramFolder& folder, EnvironmentLanguages env) {
    auto options =
        pantegra::PluginLanguageOptions(kPluginKey, "PanTegra-Tolvane.so", "PanTegra-Tolvane");
    options.programPath = folder.Program();
    options.environment = env;
    return options;
}

std::string SatelliteSuffix(const CUiLanguage& language) {
    const std::string& path = language.SatellitePath();
    return path.empty() ? "" : path.substr(path.size() - 6, 3);
}

struct ChoiceCase {
    const char* what;
    std::optional<std::uint32_t> hostId; // "LanguageId" of the host's section
    std::optional<std::uint32_t> ownId;  // the plug-in's own section (plug-in variant only)
    EnvironmentLanguages env;            // user UI, system UI, user default, system default
    std::vector<std::string> satellites; // installed abbreviations
    std::uint16_t expected;
    const char* satellite; // "" for the built-in texts
};

TEST(UiLanguageTest, HostTriesRegistryThenEnvironmentThenBuiltIn) {
    const ChoiceCase cases[] = {
        {"stored Italian", 0x0410, {}, {0x0407, 0, 0, 0}, {"ITA", "DEU"}, 0x0410, "ITA"},
        {"stored Italian missing: next language with a satellite",
         0x0410,
         {},
         {0x040c, 0x0407, 0, 0},
         {"DEU"},
         0x0407,
         "DEU"},
        {"nothing installed: English", 0x0410, {}, {0x0407, 0x040c, 0, 0}, {}, 0x0409, ""},
        {"Italian (Switzerland) retried as neutral Italian",
         0x0810,
         {},
         {},
         {"ITA"},
         0x0010,
         "ITA"},
        {"Italian (Switzerland) present", 0x0810, {}, {}, {"ITA", "ITS"}, 0x0810, "ITS"},
        {"a broken satellite is passed over",
         0x0410,
         {},
         {0, 0, 0x0407, 0},
         {"ITA!", "DEU"},
         0x0407,
         "DEU"},
        {"German (Austria) falls back to German",
         {},
         {},
         {0x0c07, 0, 0, 0},
         {"DEU"},
         0x0007,
         "DEU"},
        {"system default language last", {}, {}, {0x0411, 0, 0, 0x0410}, {"ITA"}, 0x0410, "ITA"},
        {"stored English wins over the environment",
         0x0409,
         {},
         {0x0410, 0, 0, 0},
         {"ITA"},
         0x0409,
         ""},
        {"stored 0 is no choice", 0, {}, {0x0410, 0, 0, 0}, {"ITA"}, 0x0410, "ITA"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        for (const std::string& s : c.satellites) {
            folder.Install("pantegra", s);
        }
        if (c.hostId) {
            ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, pantegra::kHostProfileKey,
                                           "LanguageId", *c.hostId));
        }
        CUiLanguage language(HostOptions(folder, c.env));
        EXPECT_EQ(language.OwnLanguage(), 0x0409);
        language.SelectStartupLanguage();
        EXPECT_EQ(language.CurrentLanguage(), c.expected);
        EXPECT_EQ(SatelliteSuffix(language), c.satellite);
    }
}

TEST(UiLanguageTest, PluginTriesTheHostsChoiceThenItsOwnSection) {
    const ChoiceCase cases[] = {
        {"host's choice first", 0x0410, 0x0407, {}, {"ITA", "DEU"}, 0x0410, "ITA"},
        {"own section next", 0x0410, 0x0407, {}, {"DEU"}, 0x0407, "DEU"},
        {"then the environment", {}, {}, {0, 0x0410, 0, 0}, {"ITA"}, 0x0410, "ITA"},
        {"nothing: the host's built-in language", {}, 0x0410, {}, {}, 0x0409, ""},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        for (const std::string& s : c.satellites) {
            folder.Install("PanTegra-Tolvane", s);
        }
        if (c.hostId) {
            ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, "Software\\Velmora Group\\PanTegra",
                                           "LanguageId", *c.hostId));
        }
        if (c.ownId) {
            ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, kPluginKey, "LanguageId", *c.ownId));
        }
        CUiLanguage language(PluginOptions(folder, c.env));
        language.SetModuleName(folder.File("PanTegra-Tolvane.so"));
        language.SelectStartupLanguage();
        EXPECT_EQ(language.CurrentLanguage(), c.expected);
        EXPECT_EQ(SatelliteSuffix(language), c.satellite);
    }
}

TEST(UiLanguageTest, PluginWithoutModuleNameUsesItsFixedNameInTheProgramFolder) {
    ProgramFolder folder;
    folder.Install("PanTegra-QV4HD", "DEU");
    auto options = pantegra::PluginLanguageOptions("Software\\Velmora Group\\PanTegra-QV4HD",
                                                   "PanTegra-QV4HD.so", "PanTegra-QV4HD");
    options.programPath = folder.Program();
    options.environment = EnvironmentLanguages{0x0407, 0, 0, 0};
    CUiLanguage plugin(options);
    plugin.SelectStartupLanguage();
    EXPECT_EQ(plugin.SatellitePath(), folder.File("PanTegra-QV4HDDEU.so"));
    // No module name: no help file either.
    EXPECT_FALSE(plugin.InstallHelpFile());
}

// A satellite that cannot be loaded whole (cut short by an interrupted copy or a full disk, or
// a FIFO in its place) is passed over like a missing one, in the host and in a plug-in: the next
// language with a satellite is used and the program goes on.
TEST(UiLanguageTest, ASatelliteThatCannotBeLoadedWholeIsPassedOver) {
    const std::uintmax_t whole = fs::file_size(SAT_ITA);
    const struct {
        const char* what;
        bool plugin;
        std::uintmax_t cutTo; // 0: a FIFO instead
    } cases[] = {
        {"host, cut to a third", false, whole / 3},        {"host, cut to 6000 bytes", false, 6000},
        {"host, section table cut off", false, whole - 1}, {"host, a FIFO", false, 0},
        {"plug-in, cut to half", true, whole / 2},         {"plug-in, a FIFO", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        const std::string stem = c.plugin ? "PanTegra-Tolvane" : "pantegra";
        const std::string italian = folder.File(stem + "ITA.so");
        if (c.cutTo == 0) {
            ASSERT_TRUE(testsupport::MakeFifo(italian));
        } else {
            ASSERT_LT(c.cutTo, whole);
            fs::copy_file(SAT_ITA, italian);
            fs::resize_file(italian, c.cutTo);
        }
        folder.Install(stem, "DEU");
        ASSERT_TRUE(
            Registry::SetDword(Hive::CurrentUser, pantegra::kHostProfileKey, "LanguageId", 0x0410));
        const EnvironmentLanguages env{0x0407, 0, 0, 0};
        CUiLanguage language(c.plugin ? PluginOptions(folder, env) : HostOptions(folder, env));
        if (c.plugin) {
            language.SetModuleName(folder.File("PanTegra-Tolvane.so"));
        }
        EXPECT_TRUE(
            testsupport::ReturnsWithoutAWriter(italian, [&] { language.SelectStartupLanguage(); }));
        EXPECT_EQ(language.CurrentLanguage(), 0x0407);
        EXPECT_EQ(SatelliteSuffix(language), "DEU");
    }
}

TEST(UiLanguageTest, SatelliteTextsReplaceTheBuiltInOnesUntilItIsFreed) {
    constexpr uikit::StringEntry kBuiltIn[] = {
        {101, "Please restart %1"}, {128, "Pantegra"}, {129, "Only built in"}};
    uikit::CResourceModule resources(uikit::MakeResourceTables(kBuiltIn));
    ProgramFolder folder;
    folder.Install("pantegra", "ITA");
    ASSERT_TRUE(
        Registry::SetDword(Hive::CurrentUser, pantegra::kHostProfileKey, "LanguageId", 0x0410));
    {
        CUiLanguage language(HostOptions(folder, {}));
        language.SetResourceSink(
            [&](const PantegraResourceTables* t) { return resources.SetSatellite(t); });
        language.SelectStartupLanguage();
        EXPECT_EQ(resources.String(101), QStringLiteral("Riavviare %1"));
        EXPECT_EQ(resources.String(128), QStringLiteral("Pantegra (IT)"));
        EXPECT_EQ(resources.String(129), QStringLiteral("Only built in"));

        language.FreeLanguageDll();
        EXPECT_FALSE(language.HasSatellite());
        EXPECT_EQ(resources.String(101), QStringLiteral("Please restart %1"));

        ASSERT_TRUE(language.TryLanguage(0x0410));
        EXPECT_EQ(resources.String(128), QStringLiteral("Pantegra (IT)"));
    }
    // The object gives the module its own texts back when it goes.
    EXPECT_EQ(resources.String(128), QStringLiteral("Pantegra"));

    // Tables the module refuses count as a satellite that cannot be loaded.
    CUiLanguage refused(HostOptions(folder, {}));
    refused.SetResourceSink([](const PantegraResourceTables*) { return false; });
    refused.SelectStartupLanguage();
    EXPECT_EQ(refused.CurrentLanguage(), 0x0409);
    EXPECT_FALSE(refused.HasSatellite());
}

TEST(UiLanguageTest, InstalledLanguagesForTheMenu) {
    ProgramFolder folder;
    for (const char* s : {"ITA", "DEU", "XXX"}) {
        folder.Install("pantegra", s);
        folder.Install("PanTegra-Tolvane", s);
    }
    // Names that do not fit "<stem>???.so" are no satellites.
    fs::copy_file(SAT_ITA, folder.File("pantegraITAL.so"));
    fs::copy_file(SAT_ITA, folder.File("pantegraIT.so"));

    CUiLanguage host(HostOptions(folder, {}));
    host.FindLanguages();
    // The built-in language first; a satellite without version information is not listed.
    EXPECT_EQ(host.Languages(), (std::vector<std::uint16_t>{0x0409, 0x0407, 0x0410}));

    CUiLanguage plugin(PluginOptions(folder, {}));
    plugin.SetModuleName(folder.File("PanTegra-Tolvane.so"));
    plugin.FindLanguages();
    EXPECT_EQ(plugin.Languages(), (std::vector<std::uint16_t>{0x0407, 0x0410}));

    EXPECT_EQ(pantegra::GetLanguageDisplayName(0x0410), "italiano");
    EXPECT_EQ(pantegra::GetLanguageDisplayName(0x0407), "Deutsch");
    EXPECT_EQ(pantegra::GetLanguageDisplayName(0x0411), "1041 - ???");
}

TEST(UiLanguageTest, ChoosingALanguageStoresItAndShowsTheNoticeInThatLanguage) {
    constexpr uikit::StringEntry kBuiltIn[] = {{101, "Please restart %1"}};
    uikit::CResourceModule resources(uikit::MakeResourceTables(kBuiltIn));
    ProgramFolder folder;
    folder.Install("pantegra", "ITA");
    CUiLanguage language(HostOptions(folder, {}));
    language.SetResourceSink(
        [&](const PantegraResourceTables* t) { return resources.SetSatellite(t); });
    language.SelectStartupLanguage();
    ASSERT_EQ(language.CurrentLanguage(), 0x0409);
    ASSERT_EQ(language.Languages(), (std::vector<std::uint16_t>{0x0409, 0x0410}));

    auto notice = [&] { return resources.String(101).arg("PanTegra").toStdString(); };
    // The language in use, and ids outside the list, change nothing.
    for (unsigned command : {0x6F00u, 0x6F02u, 0x6EFFu}) {
        EXPECT_EQ(language.OnLanguageCommand(command, notice), std::nullopt) << command;
    }
    EXPECT_EQ(Registry::QueryDword(Hive::CurrentUser, pantegra::kHostProfileKey, "LanguageId"),
              std::nullopt);

    EXPECT_EQ(language.OnLanguageCommand(0x6F01, notice), "Riavviare PanTegra");
    EXPECT_EQ(Registry::QueryDword(Hive::CurrentUser, pantegra::kHostProfileKey, "LanguageId"),
              0x0410u);
    // The program goes on in English until the next start.
    EXPECT_EQ(language.CurrentLanguage(), 0x0409);
    EXPECT_FALSE(language.HasSatellite());
    EXPECT_EQ(resources.String(101), QStringLiteral("Please restart %1"));

    CUiLanguage nextStart(HostOptions(folder, {}));
    nextStart.SelectStartupLanguage();
    EXPECT_EQ(nextStart.CurrentLanguage(), 0x0410);
}

TEST(UiLanguageTest, HelpFileOfTheLanguageIsCopiedOverTheModulesHelp) {
    ProgramFolder folder;
    folder.Install("pantegra", "ITA");
    WriteWholeFile(folder.File("Pantegra.chm"), "english help");
    WriteWholeFile(folder.File("PantegraITA.chm"), "aiuto italiano");
    std::vector<std::string> messages;

    CUiLanguage english(HostOptions(folder, {}));
    english.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    english.SelectStartupLanguage();
    // English is installed (built in) but no PantegraENU.chm is shipped: nothing to copy,
    // no message at start-up, the help file as it was.
    EXPECT_TRUE(english.InstallHelpFile());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadWholeFile(folder.File("Pantegra.chm")), "english help");

    // A help file that is there but cannot be copied is reported with the system's text.
    fs::create_directory(folder.File("PantegraENU.chm"));
    EXPECT_FALSE(english.InstallHelpFile());
    EXPECT_EQ(messages, std::vector<std::string>{"Is a directory"});
    EXPECT_EQ(ReadWholeFile(folder.File("Pantegra.chm")), "english help");

    ASSERT_TRUE(english.TryLanguage(0x0410));
    EXPECT_TRUE(english.InstallHelpFile());
    EXPECT_EQ(ReadWholeFile(folder.File("Pantegra.chm")), "aiuto italiano");
    EXPECT_EQ(english.HelpFilePath(), folder.File("Pantegra.chm"));
    EXPECT_EQ(messages.size(), 1u);

    // A plug-in in its built-in language copies nothing.
    WriteWholeFile(folder.File("PanTegra-Tolvane.chm"), "plug-in help");
    CUiLanguage plugin(PluginOptions(folder, {}));
    plugin.SetModuleName(folder.File("PanTegra-Tolvane.so"));
    plugin.SelectStartupLanguage();
    EXPECT_TRUE(plugin.InstallHelpFile());
    EXPECT_EQ(ReadWholeFile(folder.File("PanTegra-Tolvane.chm")), "plug-in help");
}

// Runs `body` where the program folder cannot be written: as an unprivileged user in a child
// process when the tests run as root (root writes anywhere), else with the folder read-only.
// Returns the child's (or body's) verdict.
bool WithReadOnlyFolder(const ProgramFolder& folder, const std::string& dataHome,
                        const std::function<bool()>& body) {
    if (::geteuid() != 0) {
        fs::permissions(folder.Path(), fs::perms::owner_write, fs::perm_options::remove);
        const bool ok = body();
        fs::permissions(folder.Path(), fs::perms::owner_write, fs::perm_options::add);
        return ok;
    }
    constexpr uid_t kNobody = 65534;
    fs::create_directories(dataHome);
    if (::chown(dataHome.c_str(), kNobody, kNobody) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST(UiLanguageTest, HelpCopyGoesToTheUserDataFolderWhenTheModuleFolderIsReadOnly) {
    ProgramFolder folder;
    folder.Install("pantegra", "ITA");
    WriteWholeFile(folder.File("Pantegra.chm"), "english help");
    WriteWholeFile(folder.File("PantegraITA.chm"), "aiuto italiano");
    fs::permissions(folder.Path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
    TempDir data;
    fs::permissions(data.Path(), fs::perms::others_exec, fs::perm_options::add);
    const std::string dataHome = data.File("share");
    ScopedEnv xdg("XDG_DATA_HOME", dataHome);
    ASSERT_TRUE(
        Registry::SetDword(Hive::CurrentUser, pantegra::kHostProfileKey, "LanguageId", 0x0410));
    auto options = HostOptions(folder, {});

    const bool ok = WithReadOnlyFolder(folder, dataHome, [&] {
        CUiLanguage language(options);
        language.SelectStartupLanguage();
        return language.CurrentLanguage() == 0x0410 && language.InstallHelpFile() &&
               language.HelpFilePath() == dataHome + "/pantegra/Pantegra.chm";
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadWholeFile(dataHome + "/pantegra/Pantegra.chm"), "aiuto italiano");
    EXPECT_EQ(ReadWholeFile(folder.File("Pantegra.chm")), "english help");
}

} // namespace
