// Which calls went to a serial line from the user-interface thread while a test drove a window
// (target uikit_testsupport). Made and read on the user-interface thread.
#pragma once

#include <string>
#include <vector>

namespace uikit::test {

// While it lives, every call of the serial layer that goes to the line (platform/wire_watch.h)
// made on the thread that made it is noted by name: the program's own serial layer and the
// ccTalk library's alike. The window's device work runs on its workers, so after any scenario
// the list is empty; a name in it is a wait on the device that kept the window from painting,
// however fast the device answered this time. One at a time.
class UiThreadWireCalls {
public:
    UiThreadWireCalls();
    ~UiThreadWireCalls();
    UiThreadWireCalls(const UiThreadWireCalls&) = delete;
    UiThreadWireCalls& operator=(const UiThreadWireCalls&) = delete;

    // The calls noted so far, oldest first.
    std::vector<std::string> Calls() const;
};

} // namespace uikit::test
