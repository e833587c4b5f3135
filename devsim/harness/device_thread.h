// The scheduling of a simulator's threads.
#pragma once

namespace devsim {

// A device answers in its own time whatever load the host machine is under; a simulator runs
// on that machine and, on a busy one, can be left waiting to run for longer than the program
// under test waits for an answer. A simulator's thread calls this first: it asks for the
// lowest real-time priority (round robin), so the thread runs as soon as bytes reach it rather
// than queueing behind busy processes. Where the system refuses (no privilege), the thread
// keeps the ordinary scheduling; false then.
bool RunAsDeviceThread();

} // namespace devsim
