// Wakes a device thread that waits on its lines in poll(): another thread calls Wake(), the
// waiter sees ReadFd() readable and takes the wake-up back with Clear().
#pragma once

namespace devsim {

class WakePipe {
public:
    // Throws std::system_error when no pipe can be made.
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    void Wake();
    void Clear();
    int ReadFd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

} // namespace devsim
