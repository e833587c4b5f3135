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
    // them, and one that reads to the end gets the end when the writer closes. A loader that
    // opens the FIFO to write waits for a reader: it gets one, held (and drained) until it
    // returns, so its writes neither wait nor break the pipe.
    const char zeros[4096] = {};
    int reader = -1;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            (void)!::write(fd, zeros, sizeof zeros);
            ::close(fd);
        } else if (reader < 0) {
            reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        char drained[4096];
        while (reader >= 0 && ::read(reader, drained, sizeof drained) > 0) {
        }
    }
    loader.join();
    if (reader >= 0) {
        ::close(reader);
    }
    return byItself;
}

} // namespace testsupport
