#include "files/MeasurementLog.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace qv4hd {
namespace {

// The log's file, open for writing: an existing regular file (or one a link the user typed
// points at), opened at once, so that a FIFO, a device or a folder typed as its name is refused
// rather than waited on; else a new file, made where no entry of that name is. -1 when neither.
int OpenLogFile(const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        platform::CRegularFile existing;
        if (existing.Open(path, O_WRONLY, platform::LinkRule::Follow)) {
            return existing.Release();
        }
        if (existing.Refusal() != platform::FileRefusal::CannotOpen ||
            existing.ErrorNumber() != ENOENT) {
            return -1;
        }
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
        // Something took the name meanwhile: looked at again as an existing entry.
    }
    return -1;
}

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
    const int fd = OpenLogFile(path);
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
