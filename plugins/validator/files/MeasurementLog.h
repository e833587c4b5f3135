// The measurement log of a calibration or verify run: a text file of lines ended by CR LF, a
// header "N.;A;B;C;D;E;F;G;H;I;L" and one line per coin: its number and its ten values, each
// right-aligned in five characters and separated by ";".
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qv4hd {

inline constexpr std::size_t kMeasuredQuantities = 10;
using MeasuredValues = std::array<std::uint16_t, kMeasuredQuantities>;

std::string MeasurementLogHeader();
std::string MeasurementLogLine(unsigned coin, const MeasuredValues& values);

class CMeasurementLog {
public:
    CMeasurementLog() = default;
    ~CMeasurementLog();
    CMeasurementLog(const CMeasurementLog&) = delete;
    CMeasurementLog& operator=(const CMeasurementLog&) = delete;

    // Creates the file (an older one is replaced), held for this log alone, and writes the
    // header; false when it cannot be created. Only a regular file is written, at once (a link
    // the user typed to one is followed): a FIFO, a device or a folder is refused.
    bool Create(const std::string& path);
    // Appends one line and hands it to the system at once, so a crash loses no coin.
    void Append(unsigned coin, const MeasuredValues& values);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
};

} // namespace qv4hd
