// Mounting a volume through udisks2 on the system bus, as a file manager does: udisks2 mounts
// it under /media/<user>/ with the options it keeps for the filesystem, and asks polkit whether
// the user may (a desktop's agent may ask for a password). sd-bus makes the two calls: plain C
// calls that wait with a time-out, with no main loop or object system to bring along, from the
// same project as libudev.
#include "platform/volumes.h"

#include <cstring>
#include <memory>
#include <string>
#include <systemd/sd-bus.h>

namespace platform {
namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";

struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusPtr = std::unique_ptr<sd_bus, BusDeleter>;
using MessagePtr = std::unique_ptr<sd_bus_message, BusDeleter>;

// An sd_bus_error freed on every path.
struct BusError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~BusError() { sd_bus_error_free(&error); }
    bool Is(const char* name) const { return sd_bus_error_has_name(&error, name) != 0; }
    bool StartsWith(const char* prefix) const {
        return error.name != nullptr && std::strncmp(error.name, prefix, std::strlen(prefix)) == 0;
    }
};

MountOutcome Refused(MountRefusal refusal, std::string detail) {
    MountOutcome outcome;
    outcome.refusal = refusal;
    outcome.detail = std::move(detail);
    return outcome;
}

MountOutcome RefusedBy(const BusError& error, int result) {
    std::string detail = error.error.message != nullptr ? error.error.message
                                                        : std::strerror(result < 0 ? -result : 0);
    if (error.Is(SD_BUS_ERROR_SERVICE_UNKNOWN) || error.Is(SD_BUS_ERROR_NAME_HAS_NO_OWNER) ||
        error.StartsWith("org.freedesktop.DBus.Error.Spawn")) {
        return Refused(MountRefusal::NoService, std::move(detail));
    }
    if (error.StartsWith("org.freedesktop.UDisks2.Error.NotAuthorized") ||
        error.Is(SD_BUS_ERROR_ACCESS_DENIED) || error.Is(SD_BUS_ERROR_AUTH_FAILED)) {
        return Refused(MountRefusal::NotAuthorized, std::move(detail));
    }
    return Refused(MountRefusal::Failed, std::move(detail));
}

} // namespace

MountOutcome MountVolume(const std::string& device, std::chrono::seconds timeout) {
    sd_bus* opened = nullptr;
    int r = sd_bus_open_system(&opened);
    const BusPtr bus(opened);
    if (r < 0) {
        return Refused(MountRefusal::NoBus, std::strerror(-r));
    }
    (void)sd_bus_set_method_call_timeout(
        bus.get(), static_cast<std::uint64_t>(
                       std::chrono::duration_cast<std::chrono::microseconds>(timeout).count()));

    // Which udisks2 object stands for the device node.
    BusError error;
    sd_bus_message* reply = nullptr;
    r = sd_bus_call_method(bus.get(), kService, "/org/freedesktop/UDisks2/Manager",
                           "org.freedesktop.UDisks2.Manager", "ResolveDevice", &error.error, &reply,
                           "a{sv}a{sv}", 1, "path", "s", device.c_str(), 0);
    MessagePtr resolved(reply);
    if (r < 0) {
        return RefusedBy(error, r);
    }
    const char* object = nullptr;
    if (sd_bus_message_enter_container(resolved.get(), 'a', "o") <= 0 ||
        sd_bus_message_read(resolved.get(), "o", &object) <= 0 || object == nullptr) {
        return Refused(MountRefusal::Failed, "udisks2 does not know " + device);
    }
    const std::string path = object;

    // The options a file manager gives: none but that the user may be asked.
    reply = nullptr;
    r = sd_bus_call_method(bus.get(), kService, path.c_str(), "org.freedesktop.UDisks2.Filesystem",
                           "Mount", &error.error, &reply, "a{sv}", 1, "auth.no_user_interaction",
                           "b", 0);
    MessagePtr mounted(reply);
    if (r < 0) {
        return RefusedBy(error, r);
    }
    const char* mountPoint = nullptr;
    if (sd_bus_message_read(mounted.get(), "s", &mountPoint) <= 0 || mountPoint == nullptr) {
        return Refused(MountRefusal::Failed, "udisks2 gave no mount point for " + device);
    }
    MountOutcome outcome;
    outcome.refusal = MountRefusal::None;
    outcome.mountPoint = mountPoint;
    return outcome;
}

} // namespace platform
