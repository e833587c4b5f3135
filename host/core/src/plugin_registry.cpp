// Start-up: the plug-in registrations under HKLM, each loaded and bound once.
#include <cstddef>
#include <utility>

#include "host/host_texts.h"
#include "host/pantegra_app.h"
#include "platform/registry.h"

namespace pantegra {
namespace {

using platform::Hive;
using platform::Registry;
using platform::RegType;

// Longest subkey name the enumeration accepts, and longest text a value buffer holds.
constexpr std::size_t kMaxSubkeyName = 255;
// ReadText turns down a longer text rather than cutting it.
constexpr std::size_t kMaxValueText = 16383 - 1;

// Gives a text only for a present REG_SZ value of 1 to kMaxValueText characters. A missing, empty,
// overlong or differently typed value reads as absent.
std::optional<std::string> ReadText(const std::string& key, const char* name) {
    const auto value = Registry::QueryValue(Hive::LocalMachine, key, name);
    if (!value || value->type != RegType::Sz || value->text.empty() ||
        value->text.size() > kMaxValueText) {
        return std::nullopt;
    }
    return value->text;
}

// Joins a host text and a name with one space, so each message is the text followed by the key
// path or device name.
std::string WithName(HostString id, const std::string& name) {
    return HostText(id) + " " + name;
}

} // namespace

// An empty loader is replaced by one that calls CDeviceEntry::LoadPlugin. A caller can still pass
// another loader, and LoadRegisteredDevices uses whichever is stored.
CPantegraApp::CPantegraApp(IHostUi& ui, PluginLoader loader)
    : ui_(ui),
      loader_(loader ? std::move(loader)
                     : [](CDeviceEntry& entry, const std::string& path, PluginLoadError& error) {
                           return entry.LoadPlugin(path, error);
                       }) {}

// Returns false only when the Registered key is missing or has no subkeys. Otherwise it returns
// true, even if every device failed, after showing a message for each failure.
bool CPantegraApp::LoadRegisteredDevices() {
    if (!Registry::KeyExists(Hive::LocalMachine, kRegisteredKey)) {
        ui_.ShowMessage(HostText(HostString::RegistrationKeyError));
        return false;
    }
    const std::vector<std::string> subkeys =
        Registry::EnumSubkeys(Hive::LocalMachine, kRegisteredKey);
    if (subkeys.empty()) {
        ui_.ShowMessage(HostText(HostString::NoDevicesRegistered));
        return false;
    }

    // linked counts the devices kept. Any skipped subkey, including the silent skips for an
    // overlong name or a vanished key, leaves linked below the subkey count and brings the
    // NotAllLinked message.
    std::size_t linked = 0;
    for (const std::string& subkey : subkeys) {
        if (subkey.size() > kMaxSubkeyName) {
            continue;
        }
        const std::string path = std::string(kRegisteredKey) + "\\" + subkey;
        if (!Registry::KeyExists(Hive::LocalMachine, path)) {
            continue;
        }

        // The entry is made before the checks. A failed check drops it at the continue, and only a
        // fully checked entry is moved into deviceStore_.
        auto entry = std::make_unique<CDeviceEntry>();
        const auto name = ReadText(path, "Name");
        if (!name) {
            ui_.ShowMessage(WithName(HostString::DeviceNameError, path));
            continue;
        }
        entry->SetName(*name);

        const auto dllPath = ReadText(path, "Pathname");
        if (!dllPath) {
            ui_.ShowMessage(WithName(HostString::DllPathError, *name));
            continue;
        }

        PluginLoadError error;
        // A library that opened but lacked exports gives two boxes: the loader's text first, then
        // the message naming the device.
        if (!loader_(*entry, *dllPath, error)) {
            if (error.libraryLoaded) {
                ui_.ShowMessage(error.text);
                ui_.ShowMessage(WithName(HostString::ExportsMissing, *name));
            } else {
                // A library that was never loaded lacks no export: one box names the device
                // and says why.
                ui_.ShowMessage(HostText(HostString::PluginCannotBeLoaded, {*name, error.text}));
            }
            continue;
        }

        // A plug-in that loaded stays loaded from here on, even when its entry is dropped.
        // A REG_DWORD of exactly four bytes.
        const auto connection = Registry::QueryDword(Hive::LocalMachine, path, "Connection");
        if (!connection) {
            ui_.ShowMessage(WithName(HostString::ConnectionTypeError, *name));
            continue;
        }
        const auto type = static_cast<std::int32_t>(*connection);
        // Only types 0 to 3 are kept. The DWORD is cast to signed, so a stored value above
        // 0x7FFFFFFF comes out negative and is refused as well.
        if (type < 0 || type > 3) {
            ui_.ShowMessage(WithName(HostString::ConnectionTypeNotSupported, *name));
            continue;
        }
        entry->SetConnectionType(type);
        // devices_ maps the name to the entry that deviceStore_ owns. A second registration with
        // the same name replaces the map's pointer, while both entries stay owned.
        devices_[*name] = entry.get();
        deviceStore_.push_back(std::move(entry));
        ++linked;
    }

    if (linked != subkeys.size()) {
        ui_.ShowMessage(HostText(HostString::NotAllLinked));
    }
    return true;
}

} // namespace pantegra
