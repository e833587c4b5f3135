// The host's record of one connection, handed to a plug-in as the release callback's
// argument, and the port index the plug-ins open.
#pragma once

#include <cstdint>
#include <string>

namespace pantegra {

// Connection types, as a plug-in registration's "Connection" value names them (0 to 3).
// The host only ever lists serial ports and the "File" pseudo-connection.
inline constexpr std::int32_t kConnectionSerial = 1;
inline constexpr std::int32_t kConnectionFile = 3;

inline constexpr const char* kFileConnectionName = "File";

class CConnectionEntry {
public:
    CConnectionEntry() = default;
    CConnectionEntry(std::string name, std::int32_t type) : name_(std::move(name)), type_(type) {}

    void SetName(const std::string& name) { name_ = name; }
    std::string GetName() const { return name_; }
    void SetType(std::int32_t type) { type_ = type; }
    std::int32_t GetType() const { return type_; }

    // 1 while a plug-in holds the connection; never set for the "File" connection.
    std::uint8_t InUse() const { return inUse_; }
    // Free when it is the "File" connection or nobody holds it.
    bool IsFree() const { return type_ == kConnectionFile || inUse_ == 0; }

    // Marks the connection in use. The "File" connection is shared: always true, never
    // marked. Any other connection: false when already marked.
    bool TryAcquire();
    // Clears the mark (also what the release callback does).
    void Release() { inUse_ = 0; }

private:
    std::string name_;
    std::uint8_t inUse_ = 0;
    std::int32_t type_ = 0;
};

// The 0-based serial port number handed to the plug-ins. Serial connections (type 1):
// the name without its upper-case 'C', 'O' and 'M' letters, read as a decimal number
// (leading blanks and a sign accepted, no digits read as 0), minus 1, low 8 bits:
// COM3 gives 2, COM10 gives 9. Every other type gives 0.
std::uint8_t GetPortIndex(std::int32_t type, const std::string& name);

// Whether the port index of the serial port `name` opens that port again ("COM" and the index
// plus 1 gives the name back). The index is a byte: COM1 to COM256 only, as COM257 would open
// COM1; a port it cannot reach is never offered as a connection.
bool PortIndexReaches(const std::string& name);

} // namespace pantegra

extern "C" {
// The host's release callback: releaseArg is the CConnectionEntry handed to the plug-in;
// its in-use mark is cleared. A null argument is ignored.
void ReleaseConnection(void* releaseArg);
}
