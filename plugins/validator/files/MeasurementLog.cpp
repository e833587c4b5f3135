#include "files/MeasurementLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv4hd {
namespace {

std::string Field(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%5u", value);
    return text;
}

} // namespace

std::string MeasurementLogHeader() {
    return "N.;A;B;C;D;E;F;G;H;I;L\r\n";
}

std::string MeasurementLogLine(unsigned coin, const MeasuredValues& values) {
    std::string line = Field(coin);
    for (std::uint16_t v : values) {
        line += ';';
        line += Field(v);
    }
    return line + "\r\n";
}

CMeasurementLog::~CMeasurementLog() {
    Close();
}

bool CMeasurementLog::Create(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // Nobody else writes the file while the run lasts.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        return false;
    }
    const std::string header = MeasurementLogHeader();
    std::fwrite(header.data(), 1, header.size(), file_);
    std::fflush(file_);
    return true;
}

void CMeasurementLog::Append(unsigned coin, const MeasuredValues& values) {
    if (file_ == nullptr) {
        return;
    }
    const std::string line = MeasurementLogLine(coin, values);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

void CMeasurementLog::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

} // namespace qv4hd
