// A FIFO where a file is expected (typed into a file dialog): a loader that opens or reads it
// blocking waits for a writer for ever. The guard below lets a test say so instead of hanging.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Makes a FIFO at `path`; false when it cannot.
bool MakeFifo(const std::string& path);

// Runs `load` on a thread. True when it returns by itself; false when it is still waiting on
// `fifo` after a long grace (far beyond any machine's speed): the guard then serves the FIFO
// (opens its other end: writes zeros to a reader, reads what a writer writes, until the loader
// returns), so the test ends and fails rather than hangs.
bool ReturnsWithoutAWriter(const std::string& fifo, const std::function<void()>& load);

} // namespace testsupport
