// The program with every plug-in the build registers, on a profile that already holds the
// plug-ins' settings (texts empty and not empty): each plug-in starts when the host first calls
// it, never while it is being loaded, reads what is stored (its own settings, and the language
// the user chose in the host), and the program ends normally.
// Each case runs in a child process of its own, as the program would: a plug-in that crashes at
// load or at start ends that process, which is what the test checks.
//
// The key system reads its settings only when its window opens, so the child also opens that
// window on a simulated reader, from a folder that holds no plug-in file, and looks at what the
// plug-in read: its settings as the loaded plug-in holds them, and its settings dialog.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "autodetect_dialog.h"
#include "common/version_info.h"
#include "common/version_septet.h"
#include "datakey/model/Config.h" // the data key's settings, as the loaded plug-in holds them
#include "harness/pty_device.h"
#include "host/command_ids.h"
#include "host/main_frame.h"
#include "host/pantegra_program.h"
#include "keysystem/model/Config.h" // the key system's settings, likewise
#include "keysystem/model/KeySystemTextIds.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "platform/registry.h"
#include "plugin_language.h"
#include "protocol/ModBusReaderMap.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"

namespace {

using platform::Hive;
using platform::Registry;
using KeySystemSettings = tolvane::TolvaneSettings;

// Every value the key system stores, by its registry name.
struct KeySystemDword {
    const char* name;
    std::uint32_t KeySystemSettings::*field;
};
constexpr KeySystemDword kKeySystemDwords[] = {
    {"PwdFields", &KeySystemSettings::PwdFields},
    {"SeparateDeviceNumbers", &KeySystemSettings::SeparateDeviceNumbers},
    {"SeparateKeyNumbers", &KeySystemSettings::SeparateKeyNumbers},
    {"ExtendedEVA", &KeySystemSettings::ExtendedEVA},
    {"MassProduction", &KeySystemSettings::MassProduction},
    {"FTDIinstalled", &KeySystemSettings::FTDIinstalled},
    {"LimitRechargeKey", &KeySystemSettings::LimitRechargeKey},
    {"TL_Serial", &KeySystemSettings::TL_Serial},
};
struct KeySystemText {
    const char* name;
    std::string KeySystemSettings::*field;
};
constexpr KeySystemText kKeySystemTexts[] = {
    {"DeviceNumbersFile", &KeySystemSettings::DeviceNumbersFile},
    {"KeyNumbersFile", &KeySystemSettings::KeyNumbersFile},
    {"ProductionModeFile", &KeySystemSettings::ProductionModeFile},
    {"ProductionPriceFile", &KeySystemSettings::ProductionPriceFile},
    {"ProductionValidatorFile", &KeySystemSettings::ProductionValidatorFile},
};

// What one case stores. Each text differs from the others (unless all are empty), and the flags
// alternate, starting from `firstFlag`: across the cases every flag is stored both on and off,
// so neither a default nor a value read under another name passes.
KeySystemSettings KeySystemCase(const std::string& text, std::uint32_t firstFlag,
                                std::uint32_t serial) {
    KeySystemSettings s;
    std::uint32_t flag = firstFlag;
    for (const KeySystemDword& d : kKeySystemDwords) {
        s.*d.field = flag;
        flag ^= 1;
    }
    s.TL_Serial = serial;
    for (const KeySystemText& t : kKeySystemTexts) {
        s.*t.field = text.empty() ? std::string() : text + "/" + t.name;
    }
    return s;
}

// The language the user chose in the host, which every plug-in reads at its start.
constexpr const char* kHostSettingsKey = "Software\\Velmora Group\\PanTegra";
constexpr std::uint32_t kEnglish = 0x0409; // the plug-ins' own language
constexpr std::uint32_t kItalian = 0x0410; // a satellite beside each plug-in

void StoreSettings(const std::string& text, const KeySystemSettings& keySystem,
                   std::uint32_t languageId) {
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, kHostSettingsKey, "LanguageId", languageId));
    for (const KeySystemDword& d : kKeySystemDwords) {
        ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, tolvane::kTolvaneSettingsKey, d.name,
                                       keySystem.*d.field));
    }
    for (const KeySystemText& t : kKeySystemTexts) {
        ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, tolvane::kTolvaneSettingsKey, t.name,
                                        keySystem.*t.field));
    }
    const char* dk = tallivon::kTallivonSettingsKey;
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "PwdFields", 1));
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "MassProduction", 1));
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "ExtendedEVA", 1));
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "FTDIinstalled", 0));
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, dk, "DownloadPath", text));
}

// A global of a loaded plug-in, by its symbol; null when the plug-in is not loaded.
template <class T> const T* PluginGlobal(const char* plugin, const char* symbol) {
    void* module = ::dlopen(plugin, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) {
        return nullptr;
    }
    const auto* global = static_cast<const T*>(::dlsym(module, symbol));
    ::dlclose(module); // the host still holds it
    return global;
}

// The key system's settings as its loaded plug-in holds them, against what is stored; each
// difference is named on the standard error.
bool KeySystemReadWhatIsStored(const KeySystemSettings& stored) {
    const auto* read =
        PluginGlobal<KeySystemSettings>(PANTEGRA_KEYSYSTEM_PLUGIN, "_ZN7tolvane15tolvaneSettingsE");
    if (read == nullptr) {
        std::fprintf(stderr, "the key system's settings are not found\n");
        return false;
    }
    bool same = true;
    for (const KeySystemDword& d : kKeySystemDwords) {
        if (read->*d.field != stored.*d.field) {
            std::fprintf(stderr, "%s: read %u, stored %u\n", d.name, read->*d.field,
                         stored.*d.field);
            same = false;
        }
    }
    for (const KeySystemText& t : kKeySystemTexts) {
        if (read->*t.field != stored.*t.field) {
            std::fprintf(stderr, "%s: read \"%s\", stored \"%s\"\n", t.name,
                         (read->*t.field).c_str(), (stored.*t.field).c_str());
            same = false;
        }
    }
    return same;
}

// What the settings dialog shows of the stored settings. The serial-number files are never
// offered there (the dialog shows them off and empty), so they are not among them.
struct DialogFields {
    bool shown = false;
    bool maskCodes = false;
    bool extendedEva = false;
    bool massProduction = false;
    bool limitRechargeKey = false;
    std::string modeFile;
    std::string priceFile;
    std::string validatorFile;
};

DialogFields ReadDialog(QWidget* dialog) {
    const auto checked = [dialog](int id) {
        const auto* box = qobject_cast<QCheckBox*>(uikit::FindControl(dialog, id));
        return box != nullptr && box->isChecked();
    };
    const auto text = [dialog](int id) {
        const auto* edit = qobject_cast<QLineEdit*>(uikit::FindControl(dialog, id));
        return edit != nullptr ? edit->text().toStdString() : std::string("<no field>");
    };
    DialogFields f;
    f.shown = true;
    f.maskCodes = checked(tolvane::kIdMaskCodes);
    f.extendedEva = checked(tolvane::kIdExtendedEva);
    f.massProduction = checked(tolvane::kIdMassProduction);
    f.limitRechargeKey = checked(tolvane::kIdLimitRechargeKey);
    f.modeFile = text(tolvane::kIdModeFile);
    f.priceFile = text(tolvane::kIdPriceFile);
    f.validatorFile = text(tolvane::kIdValidatorFile);
    return f;
}

bool DialogShowsWhatIsStored(const DialogFields& f, const KeySystemSettings& stored) {
    const DialogFields expected{true,
                                stored.PwdFields != 0,
                                stored.ExtendedEVA != 0,
                                stored.MassProduction != 0,
                                stored.LimitRechargeKey != 0,
                                stored.ProductionModeFile,
                                stored.ProductionPriceFile,
                                stored.ProductionValidatorFile};
    const bool same =
        f.shown == expected.shown && f.maskCodes == expected.maskCodes &&
        f.extendedEva == expected.extendedEva && f.massProduction == expected.massProduction &&
        f.limitRechargeKey == expected.limitRechargeKey && f.modeFile == expected.modeFile &&
        f.priceFile == expected.priceFile && f.validatorFile == expected.validatorFile;
    if (!same) {
        std::fprintf(stderr,
                     "settings dialog: shown %d, mask %d, extended EVA %d, mass production %d, "
                     "recharge limit %d, files \"%s\" \"%s\" \"%s\"\n",
                     f.shown, f.maskCodes, f.extendedEva, f.massProduction, f.limitRechargeKey,
                     f.modeFile.c_str(), f.priceFile.c_str(), f.validatorFile.c_str());
    }
    return same;
}

// One of the window's own buttons (the pages' hidden buttons share their ids).
QPushButton* WindowButton(QWidget* window, int id) {
    for (QPushButton* b : window->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (uikit::ControlId(b) == id) {
            return b;
        }
    }
    return nullptr;
}

// Connect New Device with autodetection finds the simulated reader and opens the key-system
// window; the test compares what the plug-in read, opens the settings dialog from the window
// and leaves it with Cancel (nothing is saved), then closes the window. 0, or the failure's code.
int OpenTheKeySystemWindow(pantegra::CPantegraProgram& program, const KeySystemSettings& stored) {
    entrytest::AutodetectInNextDialog();
    program.Frame().Command(pantegra::kIdFileNew)->trigger();
    const QList<QMdiSubWindow*> windows = program.Frame().MdiArea()->subWindowList();
    if (windows.size() != 1) {
        std::fprintf(stderr, "%d windows open\n", static_cast<int>(windows.size()));
        return 20;
    }
    QPointer<QWidget> window = windows[0]->widget();
    if (!KeySystemReadWhatIsStored(stored)) {
        return 21;
    }

    QPushButton* configuration = WindowButton(window, tolvane::kWindowConfiguration);
    QPushButton* cancel = WindowButton(window, tolvane::kWindowCancel);
    if (configuration == nullptr || cancel == nullptr ||
        !uikit::test::WaitFor([&] { return configuration->isEnabled(); })) {
        return 22;
    }
    DialogFields shown;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        watch.stop();
        shown = ReadDialog(dialog);
        dialog->reject();
    });
    watch.start();
    configuration->click(); // returns when the dialog has gone
    watch.stop();
    if (!DialogShowsWhatIsStored(shown, stored)) {
        return 23;
    }

    if (!uikit::test::WaitFor([&] { return cancel->isEnabled(); })) {
        return 24;
    }
    cancel->click();
    if (!uikit::test::WaitFor([&] { return window.isNull(); })) {
        return 25;
    }
    return 0;
}

// The program's life in the child: load every registered plug-in, call each one's version export
// (its first call, which starts it in the stored language; each answers its own file's version),
// compare the data key's settings with what is stored, open the key-system window, end. The exit
// code names the first thing that went wrong.
[[noreturn]] void RunProgram(const std::string& text, const KeySystemSettings& keySystem,
                             std::uint32_t languageId) {
    uikit::test::EnsureApplication();
    int code = 0;
    {
        testsupport::TempDir emptyFolder;
        std::filesystem::current_path(emptyFolder.Path());
        devsim::PortsDirectory ports;
        devsim::ModbusReaderSim reader{ports, "COM3"};
        namespace reader_map = tolvane::reader_map;
        reader.SetRegister(reader_map::kFirmware, 0x0300);
        reader.SetRegister(reader_map::kReleaseDate, 0x3E6F);
        reader.SetRegister(reader_map::kCurrency, 0x0205);
        // In mass production the mode page takes the next serial from the reader it shows, so
        // the reader carries the stored one: the comparison then holds whenever the page shows.
        reader.SetRegister(reader_map::kReaderSerialLow, keySystem.TL_Serial & 0xFFFF);
        reader.SetRegister(reader_map::kReaderSerialHigh, keySystem.TL_Serial >> 16);

        pantegra::CPantegraProgram program;
        if (!program.InitInstance()) {
            std::_Exit(10);
        }
        int plugins = 0;
        for (const auto& [name, device] : program.App().Devices()) {
            std::uint8_t v[6] = {};
            std::int32_t year = 0;
            // Each plug-in answers with its own file's version, not another loaded module's.
            const pantegra::VersionSeptet own =
                pantegra::ParseVersionSeptet(pantegra::CVersionInfo(device->GetDllPath()));
            if (device->GetDllVersion(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &year) == 0) {
                code = code != 0 ? code : 11;
            } else if (v[0] != own.productMajor || v[1] != own.productMinor ||
                       v[2] != own.productRelease || v[3] != own.buildNumber || v[4] != own.day ||
                       v[5] != own.month || year != own.year) {
                code = code != 0 ? code : 15;
            }
            if (hosttest::SpeaksItalian(device->GetDllPath()) != (languageId == kItalian)) {
                std::fprintf(stderr, "%s: not in the stored language %04x\n",
                             device->GetDllPath().c_str(), languageId);
                code = code != 0 ? code : 16;
            }
            ++plugins;
        }
        if (plugins != 5) {
            code = code != 0 ? code : 12;
        }
        const auto* settings = PluginGlobal<tallivon::TallivonSettings>(
            PANTEGRA_DATAKEY_PLUGIN, "_ZN8tallivon16tallivonSettingsE");
        if (settings == nullptr) {
            code = code != 0 ? code : 13;
        } else if (settings->DownloadPath != text || settings->MassProduction != 1 ||
                   settings->ExtendedEVA != 1 || settings->FTDIinstalled != 0 ||
                   settings->PwdFields != 1) {
            code = code != 0 ? code : 14;
        }
        const int window = OpenTheKeySystemWindow(program, keySystem);
        code = code != 0 ? code : window;
    }
    std::exit(code);
}

TEST(PluginsStart, EveryPluginStartsOnItsStoredSettingsAndTheProgramEndsNormally) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        const char* text;
        std::uint32_t firstFlag;
        std::uint32_t serial;
        std::uint32_t languageId;
    } cases[] = {
        {"empty texts", "", 0, 4711, kEnglish},
        {"texts", "/srv/pantegra/\xc3\xa8xports", 1, 0x00012345, kItalian},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir home;
        testsupport::ScopedEnv hklm("PANTEGRA_HKLM", PANTEGRA_BUILD_HIVE);
        testsupport::ScopedEnv hkcu("PANTEGRA_HKCU", home.Path() + "/HKCU.reg");
        const KeySystemSettings keySystem = KeySystemCase(c.text, c.firstFlag, c.serial);
        StoreSettings(c.text, keySystem, c.languageId);
        EXPECT_EXIT(RunProgram(c.text, keySystem, c.languageId), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
