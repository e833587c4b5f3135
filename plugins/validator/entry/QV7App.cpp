#include "entry/QV7App.h"

#include "platform/path_text.h"
#include "platform/registry.h"
#include "ui/ValidatorTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace {
// The registered "Pathname" is read into a buffer of this many bytes.
constexpr std::size_t kPathBuffer = 1000;
} // namespace

CPanTegraQV7App::CPanTegraQV7App()
    : language_(pantegra::PluginLanguageOptions(qv4hd::kProfileKey, "PanTegra-QV4HD.so",
                                                "PanTegra-QV4HD")) {
    language_.SetResourceSink([](const PantegraResourceTables* tables) {
        return qv4hd::ValidatorResources().SetSatellite(tables);
    });
    language_.SetMessageSink(
        [](const std::string& text) { uikit::MessageBox(nullptr, QString::fromStdString(text)); });
}

bool CPanTegraQV7App::InitInstance() {
    const auto path = platform::Registry::QueryString(platform::Hive::LocalMachine,
                                                      qv4hd::kRegistrationKey, "Pathname");
    if (path && path->size() + 1 <= kPathBuffer) {
        language_.SetModuleName(*path);
        modulePath_ = *path;
    }
    language_.SelectStartupLanguage();
    language_.InstallHelpFile();
    helpFilePath_ = platform::HelpPathFor(modulePath_);
    return true;
}
