// Mounting through udisks2: the layer's two calls against a stand-in udisks2 on a private
// message bus (a dbus-daemon of the test's own, named as the system bus), and each way a
// mount can be refused.
#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>

#include "test_support.h"

namespace {

using platform::MountRefusal;
using platform_test::ScopedEnv;

// A dbus-daemon of the test's own, stopped with the object.
class PrivateBus {
public:
    // Starts dbus-daemon as a child and reads the address it prints through a pipe. If any step
    // fails the address stays empty, and each test checks for that before going on.
    PrivateBus() {
        int out[2];
        // When pipe fails pid_ stays -1, so the destructor signals nothing.
        if (::pipe(out) != 0) {
            return;
        }
        // When fork fails pid_ is -1, and the parent still closes its write end below, so the read
        // ends at once with an empty address.
        pid_ = ::fork();
        // In the child, stdout becomes the pipe's write end so that --print-address writes into
        // the pipe. _exit(127) ends a child whose exec failed without running the parent's
        // destructors.
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                     "--print-address", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char c = 0;
        // Only the first line is read: the address ends at the newline. The parent closed its
        // write end first, so read returns 0 if the daemon dies before printing.
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
            address_ += c;
        }
        ::close(out[0]);
    }
    // waitpid after SIGTERM reaps the daemon, so no zombie is left behind.
    ~PrivateBus() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// What the stand-in udisks2 answers to Mount.
struct Answer {
    const char* errorName = nullptr; // null: mounted at mountPoint
    const char* errorText = "";
    const char* mountPoint = "/media/tech/Velmora";
};

// udisks2's two methods the layer calls, for one device ("/dev/sdd1"), served on a thread.
class FakeUdisks {
public:
    // Connects to the given address, exports the manager object and the one filesystem object,
    // then takes the udisks2 name. Any failing step returns before the thread starts, so Ready
    // stays false and stop_ stays -1.
    FakeUdisks(const std::string& address, Answer answer) : answer_(answer) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        if (sd_bus_start(bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/UDisks2/Manager",
                                     "org.freedesktop.UDisks2.Manager", kManager, this) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/UDisks2/block_devices/sdd1",
                                     "org.freedesktop.UDisks2.Filesystem", kFilesystem, this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.UDisks2", 0) < 0) {
            return;
        }
        // The destructor writes to this eventfd to wake the serving thread out of poll.
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { Serve(); });
        // ready_ is set only after every bus step succeeded and the thread is running.
        ready_ = true;
    }
    // The thread is woken and joined before the eventfd and the bus are closed, so it never uses a
    // closed descriptor.
    ~FakeUdisks() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            // One increment makes the eventfd readable; the write's result is not needed.
            [[maybe_unused]] ssize_t n = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (stop_ >= 0) {
            ::close(stop_);
        }
        // Given back before the next stand-in asks for it.
        sd_bus_release_name(bus_, "org.freedesktop.UDisks2");
        // Queued replies are flushed before the connection is closed and freed.
        sd_bus_flush_close_unref(bus_);
    }
    bool Ready() const { return ready_; }
    // The value of "auth.no_user_interaction" the last Mount got (-1: none).
    int NoUserInteraction() const { return noInteraction_; }

private:
    // Handles every pending message, then sleeps in poll on the bus and on the stop eventfd. A
    // poll error or a write to the eventfd ends the thread.
    void Serve() {
        while (true) {
            // sd_bus_process returns more than zero while it handled something and zero once
            // nothing is left, so the queue is empty before poll.
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            // sd_bus_get_events gives the events the connection currently waits for, which may
            // include output as well as input.
            pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                             {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
                return;
            }
        }
    }

    // Reads only the first a{sv} argument, takes the string under "path" and skips every other
    // value. It answers one object path for /dev/sdd1 and an empty array for any other device,
    // which is how the "device unknown" case reaches the layer.
    static int ResolveDevice(sd_bus_message* m, void*, sd_bus_error*) {
        std::string path;
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            if (key != nullptr && std::strcmp(key, "path") == 0) {
                const char* value = nullptr;
                // If the variant holds no string the read fails, value stays null and the path
                // becomes empty.
                sd_bus_message_read(m, "v", "s", &value);
                path = value != nullptr ? value : "";
            } else {
                sd_bus_message_skip(m, "v");
            }
            sd_bus_message_exit_container(m);
        }
        if (path == "/dev/sdd1") {
            return sd_bus_reply_method_return(m, "ao", 1,
                                              "/org/freedesktop/UDisks2/block_devices/sdd1");
        }
        return sd_bus_reply_method_return(m, "ao", 0);
    }

    // Records auth.no_user_interaction from the options and then answers from answer_: the error
    // name and text when errorName is set, otherwise the mount point.
    static int Mount(sd_bus_message* m, void* self, sd_bus_error* error) {
        auto* fake = static_cast<FakeUdisks*>(self);
        sd_bus_message_enter_container(m, 'a', "{sv}");
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            if (key != nullptr && std::strcmp(key, "auth.no_user_interaction") == 0) {
                int value = -1;
                // sd-bus stores a boolean in an int, so value becomes 0 or 1. It stays -1 if the
                // variant holds no boolean.
                sd_bus_message_read(m, "v", "b", &value);
                fake->noInteraction_ = value;
            } else {
                sd_bus_message_skip(m, "v");
            }
            sd_bus_message_exit_container(m);
        }
        if (fake->answer_.errorName != nullptr) {
            // Returning the negative result of sd_bus_error_set makes sd-bus send that error as
            // the method's reply.
            return sd_bus_error_set(error, fake->answer_.errorName, fake->answer_.errorText);
        }
        return sd_bus_reply_method_return(m, "s", fake->answer_.mountPoint);
    }

    static constexpr sd_bus_vtable kManager[] = {SD_BUS_VTABLE_START(0),
                                                 SD_BUS_METHOD("ResolveDevice", "a{sv}a{sv}", "ao",
                                                               ResolveDevice,
                                                               SD_BUS_VTABLE_UNPRIVILEGED),
                                                 SD_BUS_VTABLE_END};
    static constexpr sd_bus_vtable kFilesystem[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Mount", "a{sv}", "s", Mount, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};

    Answer answer_;
    sd_bus* bus_ = nullptr;
    int stop_ = -1;
    // Atomic because Mount writes it on the serving thread while the test reads it on its own
    // thread.
    std::atomic<int> noInteraction_{-1};
    bool ready_ = false;
    std::thread thread_;
};

TEST(VolumeMount, UdisksMountsTheDeviceAndLetsTheDesktopAskForAPassword) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    // The layer's system-bus connection follows this variable, so it reaches the private session
    // daemon.
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
    FakeUdisks udisks(bus.Address(), Answer{});
    ASSERT_TRUE(udisks.Ready());

    const platform::MountOutcome outcome = platform::MountVolume("/dev/sdd1");
    EXPECT_EQ(outcome.refusal, MountRefusal::None) << outcome.detail;
    EXPECT_EQ(outcome.mountPoint, "/media/tech/Velmora");
    // 0 shows the layer sent the option as false. -1 would mean it was not sent at all.
    EXPECT_EQ(udisks.NoUserInteraction(), 0);
}

TEST(VolumeMount, EachRefusalSaysWhy) {
    struct Case {
        const char* what;
        Answer answer;
        const char* device;
        MountRefusal refusal;
        const char* detail; // a part of the detail
    };
    // The third case keeps the default Answer, which would mount. ResolveDevice finds no object
    // for /dev/sdx9, so the refusal arises without Mount, and its detail names the device.
    const Case cases[] = {
        {"policy refuses",
         {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", "Not authorized"},
         "/dev/sdd1",
         MountRefusal::NotAuthorized,
         "Not authorized"},
        {"udisks2 fails",
         {"org.freedesktop.UDisks2.Error.Failed", "Error mounting /dev/sdd1: wrong fs type"},
         "/dev/sdd1",
         MountRefusal::Failed,
         "wrong fs type"},
        {"device unknown to udisks2", {}, "/dev/sdx9", MountRefusal::Failed, "/dev/sdx9"},
    };
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own fake inside the loop, and its destructor releases the name
        // before the next one asks for it.
        FakeUdisks udisks(bus.Address(), c.answer);
        ASSERT_TRUE(udisks.Ready());
        const platform::MountOutcome outcome = platform::MountVolume(c.device);
        EXPECT_EQ(outcome.refusal, c.refusal);
        // Only a part of the detail is required, so it may carry more text around it.
        EXPECT_NE(outcome.detail.find(c.detail), std::string::npos) << outcome.detail;
        EXPECT_TRUE(outcome.mountPoint.empty());
    }

    // Nobody serves udisks2 on the bus.
    EXPECT_EQ(platform::MountVolume("/dev/sdd1").refusal, MountRefusal::NoService);
    // No bus at all.
    ScopedEnv none("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // Before this call the daemon is running but no one owns the udisks2 name, which gives
    // NoService. Here the address names no socket, so the connection itself fails.
    EXPECT_EQ(platform::MountVolume("/dev/sdd1").refusal, MountRefusal::NoBus);
}

} // namespace
