// What the validator's window and host tests share: waiting with events going on, the release
// callback that counts, the state of Serilon's session table, widgets by their text.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "serilon/Serilon.h"
#include "uikit/test/widget_text.h"

namespace validator_test {

// Events go on until `done` holds: true then, false once a wait far longer than any the tests
// need (a minute) has gone by, so that a wait that never ends fails with the caller's message
// before ctest's time-out would end the whole program without one. Its result is asserted.
[[nodiscard]] inline bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct ReleaseCounter {
    static void Callback(void* arg) { ++static_cast<ReleaseCounter*>(arg)->calls; }
    int calls = 0;
};

// True when all eight session slots can be taken, so none was left behind.
inline bool AllSessionSlotsFree() {
    std::uint8_t ids[8];
    int taken = 0;
    for (auto& id : ids) {
        id = 0xFF;
        CCT_StartSession(40, 0, 1, &id, 2); // no such port: the slot stays taken until ended
        taken += id != 0xFF ? 1 : 0;
    }
    for (std::uint8_t id : ids) {
        if (id != 0xFF) {
            CCT_EndSession(id);
        }
    }
    return taken == 8;
}

using uikit::test::ButtonWithText;
using uikit::test::LabelWithText;
using uikit::test::WidgetWithText;

} // namespace validator_test
