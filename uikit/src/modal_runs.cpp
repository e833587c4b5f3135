#include "uikit/modal_runs.h"

#include <vector>

namespace uikit {
namespace {

struct Runs {
    std::uint64_t begun = 0;
    // The serials of the runs under way, the innermost last: runs on one thread nest, so the
    // serials only grow towards the top.
    std::vector<std::uint64_t> underWay;
};

Runs& ThisThread() {
    thread_local Runs runs;
    return runs;
}

} // namespace

CModalRun::CModalRun() {
    Runs& runs = ThisThread();
    runs.underWay.push_back(++runs.begun);
}

CModalRun::~CModalRun() {
    ThisThread().underWay.pop_back();
}

std::uint64_t ModalRunsBegun() {
    return ThisThread().begun;
}

bool ModalRunUnderWaySince(std::uint64_t begun) {
    const Runs& runs = ThisThread();
    return !runs.underWay.empty() && runs.underWay.back() > begun;
}

} // namespace uikit
