// What opening a device window costs the user-interface thread, measured on that thread: the
// longest stretch it spent away from its event loop (the open call itself, one pass of events:
// building and filling pages, painting) from the open until the window has shown what it read
// and painted it, and the time from the open to the window's first paint. Beside them, the
// longest the thread was blocked (waiting, not computing: uikit's UiHeartbeat) while the window
// opened and while it closed.
//
// A benchmark opens the window through its plug-in's test fixture, without the fixture's
// waits, and lets the probe run the event loop; the probe never sleeps, so every gap it sees is
// time the thread spent on the window.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "uikit/test/ui_heartbeat.h"

namespace window_open {

using Clock = std::chrono::steady_clock;

struct OpenFigures {
    double pauseMs = 0;      // longest stretch away from the event loop
    double firstPaintMs = 0; // open call to the end of the window's first paint
    double readyMs = 0;      // open call to the read values shown and painted
    bool ok = false;
};

class OpenProbe : public QObject {
public:
    OpenProbe() { qApp->installEventFilter(this); }
    ~OpenProbe() override { qApp->removeEventFilter(this); }

    // Runs `open` (which shows the window and returns at once), then the event loop until
    // `ready` holds and the window has painted since; gives up after `limitMs`.
    OpenFigures Measure(const std::function<void()>& open, const std::function<bool()>& ready,
                        int limitMs = 60000) {
        OpenFigures f;
        painted_ = false;
        const Clock::time_point start = Clock::now();
        open();
        Clock::time_point last = Clock::now();
        Clock::duration longest = last - start;
        Clock::time_point firstPaint{};
        Clock::time_point readyAt{};
        const Clock::time_point end = start + std::chrono::milliseconds(limitMs);
        for (;;) {
            if (painted_ && firstPaint == Clock::time_point{}) {
                firstPaint = last;
            }
            if (readyAt == Clock::time_point{}) {
                if (ready()) {
                    readyAt = last;
                    painted_ = false; // what the window shows now is painted in a pass to come
                }
            } else if (painted_) {
                f.ok = true;
                break;
            } else if (last - readyAt > kNoRepaint) {
                f.ok = true; // nothing the window showed needed painting again
                last = readyAt;
                break;
            }
            if (last > end) {
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
        }
        using Ms = std::chrono::duration<double, std::milli>;
        f.pauseMs = Ms(longest).count();
        f.firstPaintMs = Ms(firstPaint - start).count();
        f.readyMs = Ms(last - start).count();
        return f;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
                if (qobject_cast<QMdiSubWindow*>(w)) {
                    painted_ = true;
                    break;
                }
            }
        }
        return false;
    }

private:
    // After the window is ready, how long to wait for a paint it may not need.
    static constexpr std::chrono::milliseconds kNoRepaint{500};
    bool painted_ = false;
};

// Opens and closes a window `state.iterations()` times and reports, as counters, the pause
// and the time to the first paint of the first opening in the process and their means over
// every opening, and the longest the thread was blocked in an opening and in a close. `open`
// shows a window, `ready` holds once it shows what it read, `close` closes it and waits until
// it is gone.
inline void MeasureOpenings(benchmark::State& state, const std::function<void()>& open,
                            const std::function<bool()>& ready,
                            const std::function<void()>& close) {
    OpenProbe probe;
    double pause = 0, paint = 0, readyMs = 0, maxPause = 0;
    double firstPause = -1, firstPaint = -1;
    std::chrono::milliseconds openWait{}, closeWait{};
    int failures = 0;
    for (auto _ : state) {
        std::optional<uikit::test::UiHeartbeat> heartbeat(std::in_place);
        const OpenFigures f = probe.Measure(open, ready);
        openWait = std::max(openWait, heartbeat->LongestWait());
        heartbeat.emplace();
        state.SetIterationTime(f.readyMs / 1000);
        failures += f.ok ? 0 : 1;
        if (firstPause < 0) {
            firstPause = f.pauseMs;
            firstPaint = f.firstPaintMs;
        }
        pause += f.pauseMs;
        maxPause = std::max(maxPause, f.pauseMs);
        paint += f.firstPaintMs;
        readyMs += f.readyMs;
        close();
        closeWait = std::max(closeWait, heartbeat->LongestWait());
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pause_first_ms"] = firstPause;
    state.counters["pause_ms"] = pause / n;
    state.counters["pause_max_ms"] = maxPause;
    state.counters["paint_first_ms"] = firstPaint;
    state.counters["paint_ms"] = paint / n;
    state.counters["ready_ms"] = readyMs / n;
    state.counters["wait_max_ms"] = double(openWait.count());
    state.counters["close_wait_max_ms"] = double(closeWait.count());
    state.counters["failures"] = failures;
}

} // namespace window_open
