// The modal runs under way on the user-interface thread: a message box, a modal dialog, a file
// dialog, each runs an event loop of its own on the thread's stack, with its caller's code below
// it. Each run has a serial number, in the order the runs began, so that whoever needs to know
// whether a run began after some moment (a window that may be freed only outside every loop
// begun after it opened) knows it exactly, and not by the depth of the loop, which a run begun
// later shares with one that has ended.
#pragma once

#include <cstdint>

namespace uikit {

// One modal run, from its construction to its destruction: made around the run's loop.
class CModalRun {
public:
    CModalRun();
    ~CModalRun();
    CModalRun(const CModalRun&) = delete;
    CModalRun& operator=(const CModalRun&) = delete;
};

// The modal runs begun so far on this thread.
std::uint64_t ModalRunsBegun();
// True while a modal run that began after the first `begun` runs is under way on this thread.
bool ModalRunUnderWaySince(std::uint64_t begun);

} // namespace uikit
