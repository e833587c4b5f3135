#include "testsupport/Fifo.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

bool MakeFifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool ReturnsWithoutAWriter(const std::string& fifo, const std::function<void()>& load) {
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread loader([&] {
        load();
        returned.set_value();
    });
    const bool byItself = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A loader that waits for a writer gets one; one that reads until it has enough bytes gets
    // them, and one that reads to the end gets the end when the writer closes.
    const char zeros[4096] = {};
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            (void)!::write(fd, zeros, sizeof zeros);
            ::close(fd);
        }
    }
    loader.join();
    return byItself;
}

} // namespace testsupport
