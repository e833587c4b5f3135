// The plug-in registrations come from a hive file that installers and users edit: any file
// reads to a device table that holds only named entries of a known connection type, and
// start-up refuses to go on without one. No library is loaded: a path ending in ".so" binds.
#include "host/pantegra_app.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

class SilentUi : public pantegra::IHostUi {
public:
    void ShowMessage(const std::string&) override { ++messages; }
    bool AskYesNo(const std::string&) override { return false; }
    std::optional<pantegra::ConnectChoice>
    RunConnectDialog(pantegra::ConnectDialogMode, const pantegra::DeviceTable&,
                     const pantegra::ConnectionTable&) override {
        return std::nullopt;
    }
    void ShowWaitWindow() override {}
    void KeepWaitWindowPainted() override {}
    void CloseWaitWindow() override {}
    void* HostFrame() override { return nullptr; }

    int messages = 0;
};

// The hive file the registry reads as HKLM, removed when the run ends.
class HiveFile {
public:
    HiveFile() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                "/pantegra-registry-fuzz-" + std::to_string(::getpid()) + ".reg";
        ::setenv("PANTEGRA_HKLM", path_.c_str(), 1);
    }
    ~HiveFile() { std::remove(path_.c_str()); }
    void Write(const std::uint8_t* data, std::size_t size) const {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::string path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const HiveFile hive;
    hive.Write(data, size);
    SilentUi ui;
    pantegra::CPantegraApp app(
        ui, [](pantegra::CDeviceEntry&, const std::string& path, pantegra::PluginLoadError& error) {
            if (path.size() >= 3 && path.compare(path.size() - 3, 3, ".so") == 0) {
                return true;
            }
            error.text = "not a plug-in";
            return false;
        });
    const bool goesOn = app.LoadRegisteredDevices();
    if (!goesOn && (!app.Devices().empty() || ui.messages != 1)) {
        std::abort(); // start-up ends after exactly one message and with nothing loaded
    }
    for (const auto& [name, entry] : app.Devices()) {
        const std::int32_t type = entry->GetConnectionType();
        if (name.empty() || name != entry->GetName() || type < 0 || type > 3) {
            std::abort();
        }
    }
    return 0;
}
