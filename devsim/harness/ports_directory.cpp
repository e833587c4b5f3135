/*
 * Creates or adopts the folder where COM links live. While the object exists, it points the ports
 * environment variable at that folder. On destruction it restores the variable's earlier value, or
 * unsets it, and removes the folder when this object made it.
 */
#include "harness/pty_device.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace devsim {
namespace {

constexpr const char* kPortsVariable = "PANTEGRA_PORTS";

// TMPDIR is used when it is set and not empty, else /tmp. mkdtemp fills in the six X's in place,
// so it needs a writable, null-terminated copy.
std::string MakeTemporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pantegra-ports-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot create a ports directory");
    }
    return std::string(buffer.data());
}

} // namespace

// The delegated constructor finds the fresh folder already there and leaves owned_ false; setting
// it here makes the destructor remove that folder.
PortsDirectory::PortsDirectory() : PortsDirectory(MakeTemporaryDirectory(), true) {
    owned_ = true;
}

PortsDirectory::PortsDirectory(std::string path, bool setEnv)
    : path_(std::move(path)), setEnv_(setEnv), owned_(false) {
    std::error_code ec;
    if (!fs::is_directory(path_, ec)) {
        // Also fails when create_directories reports an error through ec.
        if (!fs::create_directories(path_, ec) || ec) {
            throw std::system_error(ec, "cannot create the ports directory " + path_);
        }
        // Only a folder made here is removed later; a folder that already existed is left in
        // place.
        owned_ = true;
    }
    if (setEnv_) {
        const char* previous = std::getenv(kPortsVariable);
        // Keeps unset apart from empty, so the destructor can restore exactly which of the two it
        // was.
        hadPrevious_ = previous != nullptr;
        previousEnv_ = hadPrevious_ ? previous : "";
        ::setenv(kPortsVariable, path_.c_str(), 1);
    }
}

PortsDirectory::~PortsDirectory() {
    if (setEnv_) {
        if (hadPrevious_) {
            ::setenv(kPortsVariable, previousEnv_.c_str(), 1);
        } else {
            ::unsetenv(kPortsVariable);
        }
    }
    if (owned_) {
        std::error_code ec;
        // Errors are caught in ec and ignored, so a destructor never throws.
        fs::remove_all(path_, ec);
    }
}

} // namespace devsim
