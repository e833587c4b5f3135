// Windows port names ("\\.\COM3", "COM3") and the devices that stand for them: the links of
// the ports directory when it exists, else the machine's serial ttys numbered in a stable order.
#include "platform/serial_port.h"

#include "platform/com_numbers.h"
#include "platform/registry.h"

#include "text_codec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace platform {
namespace {

using detail::EqualsNoCase;

// The largest number a COM name may carry here (ParsePortNumber reads six digits).
constexpr unsigned kLargestComNumber = 999999;

// Parses a decimal number of 1 to 6 digits without a leading zero; nullopt otherwise.
std::optional<unsigned> ParsePortNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 6 || digits.front() == '0') {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + unsigned(c - '0');
    }
    return value;
}

constexpr std::string_view kDevicePrefix = "\\\\.\\";

// A name in Windows form: "\\.\..." or starting with "COM" in any case.
bool IsWindowsName(std::string_view name) {
    return name.substr(0, kDevicePrefix.size()) == kDevicePrefix ||
           (name.size() >= 3 && EqualsNoCase(name.substr(0, 3), "COM"));
}

// The number n of "\\.\COMn" or "COMn" (the prefix in any case), nullopt for other names.
std::optional<unsigned> ComNumber(std::string_view name) {
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix) {
        name.remove_prefix(kDevicePrefix.size());
    }
    if (name.size() < 4 || !EqualsNoCase(name.substr(0, 3), "COM")) {
        return std::nullopt;
    }
    return ParsePortNumber(name.substr(3));
}

std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

} // namespace

std::string SerialPort::PortsDirectoryPath() {
    std::string dir = EnvValue("PANTEGRA_PORTS");
    if (!dir.empty()) {
        return dir;
    }
    dir = EnvValue("XDG_CONFIG_HOME");
    if (!dir.empty()) {
        return dir + "/pantegra/ports";
    }
    dir = EnvValue("HOME");
    if (!dir.empty()) {
        return dir + "/.config/pantegra/ports";
    }
    return {};
}

namespace {

// The ports directory when it exists; "" when the machine's ttys are to be numbered.
std::string ExistingPortsDirectory() {
    std::string dir = SerialPort::PortsDirectoryPath();
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) {
        return {};
    }
    return dir;
}

// A ttyS entry stands for a real UART only when the kernel found one behind it
// (type 0 means "unknown": a placeholder the driver reserves for every possible port).
bool UartPresent(const std::string& ttyName) {
    std::ifstream type("/sys/class/tty/" + ttyName + "/type");
    int value = -1;
    if (!(type >> value)) {
        return true; // no sysfs information: trust /dev
    }
    return value != 0;
}

// The machine's ports with their lasting numbers.
std::vector<std::pair<unsigned, std::string>> NumberedMachinePorts() {
    const std::vector<MachinePort> ports = ScanMachinePorts("/dev", "/dev/serial/by-id");
    const std::vector<unsigned> numbers = AssignComNumbers(ports);
    std::vector<std::pair<unsigned, std::string>> out;
    for (std::size_t i = 0; i < ports.size() && i < numbers.size(); ++i) {
        out.emplace_back(numbers[i], ports[i].path);
    }
    return out;
}

} // namespace

std::string SerialPort::ResolveDevicePath(const std::string& name) {
    if (!IsWindowsName(name)) {
        return name;
    }
    const std::optional<unsigned> number = ComNumber(name);
    if (!number) {
        return {}; // "COM0", "COMx": no such port, and never a file of the working folder
    }
    const std::string dir = ExistingPortsDirectory();
    if (!dir.empty()) {
        const fs::path link = fs::path(dir) / ("COM" + std::to_string(*number));
        std::error_code ec;
        return fs::exists(fs::symlink_status(link, ec)) ? link.string() : std::string();
    }
    for (const auto& [n, path] : NumberedMachinePorts()) {
        if (n == *number) {
            return path;
        }
    }
    return {};
}

std::vector<std::string> SerialPort::ListPorts() {
    std::vector<unsigned> numbers;
    const std::string dir = ExistingPortsDirectory();
    if (!dir.empty()) {
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const std::optional<unsigned> number =
                name.compare(0, 3, "COM") == 0 ? ParsePortNumber(name.substr(3)) : std::nullopt;
            std::error_code statEc;
            // A link whose device has gone (an unplugged adapter) is no port.
            if (number && fs::exists(it->path(), statEc)) {
                numbers.push_back(*number);
            }
        }
    } else {
        for (const auto& entry : NumberedMachinePorts()) {
            numbers.push_back(entry.first);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<std::string> names;
    for (unsigned n : numbers) {
        names.push_back("COM" + std::to_string(n));
    }
    return names;
}

std::string SerialPort::NameForIndex(int portIndex) {
    return "\\\\.\\COM" + std::to_string(static_cast<long long>(portIndex) + 1);
}

std::vector<MachinePort> ScanMachinePorts(const std::string& devDir, const std::string& byIdDir) {
    static constexpr std::string_view kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};
    std::vector<std::pair<std::pair<std::size_t, unsigned>, std::string>> found;
    std::error_code ec;
    for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (std::size_t f = 0; f < std::size(kFamilies); ++f) {
            const std::string_view family = kFamilies[f];
            if (name.size() <= family.size() || name.compare(0, family.size(), family) != 0) {
                continue;
            }
            const std::string_view digits = std::string_view(name).substr(family.size());
            std::optional<unsigned> number =
                digits == "0" ? std::optional<unsigned>(0) : ParsePortNumber(digits);
            if (number && (f != 0 || UartPresent(name))) {
                found.push_back({{f, *number}, (fs::path(devDir) / name).string()});
            }
        }
    }
    std::sort(found.begin(), found.end());

    // by-id links name the device they stand for; several links to one device (an adapter
    // with several interfaces lists each) give the first name in sorted order.
    std::vector<std::pair<std::string, std::string>> byId; // canonical target, link name
    for (fs::directory_iterator it(byIdDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        const fs::path target = fs::canonical(it->path(), linkEc);
        if (!linkEc) {
            byId.emplace_back(target.string(), it->path().filename().string());
        }
    }
    std::sort(byId.begin(), byId.end());

    std::vector<MachinePort> ports;
    for (auto& entry : found) {
        MachinePort port{std::move(entry.second), {}};
        std::error_code canonEc;
        const std::string canonical = fs::canonical(port.path, canonEc).string();
        const auto it =
            std::lower_bound(byId.begin(), byId.end(), std::make_pair(canonical, std::string()));
        port.stableId =
            !canonEc && it != byId.end() && it->first == canonical ? it->second : port.path;
        ports.push_back(std::move(port));
    }
    return ports;
}

std::vector<unsigned> AssignComNumbers(const std::vector<MachinePort>& ports) {
    std::vector<unsigned> numbers(ports.size(), 0);
    std::vector<unsigned> taken;
    for (const std::string& id : Registry::EnumValues(Hive::CurrentUser, kComNumbersKey)) {
        const std::optional<std::uint32_t> n =
            Registry::QueryDword(Hive::CurrentUser, kComNumbersKey, id);
        if (n && *n >= 1 && *n <= kLargestComNumber) {
            taken.push_back(*n);
            for (std::size_t i = 0; i < ports.size(); ++i) {
                // Value names compare without case, as the hive's names do.
                if (numbers[i] == 0 && EqualsNoCase(ports[i].stableId, id)) {
                    numbers[i] = *n;
                }
            }
        }
    }
    std::sort(taken.begin(), taken.end());
    unsigned candidate = 1;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (numbers[i] != 0) {
            continue;
        }
        while (std::binary_search(taken.begin(), taken.end(), candidate)) {
            ++candidate;
        }
        numbers[i] = candidate;
        taken.insert(std::upper_bound(taken.begin(), taken.end(), candidate), candidate);
        // A failed write keeps the number for this call; the next call tries again.
        (void)Registry::SetDword(Hive::CurrentUser, kComNumbersKey, ports[i].stableId, candidate);
    }
    return numbers;
}

} // namespace platform
