// The device-window base's test fixture: a window on a line whose exchanges the test lets
// through one at a time, a journal of what happened in order, and a host frame with its MDI
// area.
#pragma once

#include "pluginsupport_ui/DeviceWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/screenshot.h"

namespace device_window_test {

using pluginsupport::CDeviceWindow;
using uikit::test::WaitFor;

class Journal {
public:
    void Add(const std::string& entry) {
        std::lock_guard hold(lock_);
        entries_.push_back(entry);
    }
    std::vector<std::string> Entries() const {
        std::lock_guard hold(lock_);
        return entries_;
    }
    bool Has(const std::string& entry) const {
        const std::vector<std::string> all = Entries();
        return std::find(all.begin(), all.end(), entry) != all.end();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
};

// A device line: each exchange waits until the test lets one through; once the window has
// refused exchanges, every later one fails at once (the one in flight still ends). Only the
// test's thread, the window's, lets exchanges through: one that nobody let through gives up
// after kGiveUpAfter and says so in the journal, so that a window whose thread waited for its
// exchange fails its test instead of hanging it.
class GatedLine {
public:
    static constexpr std::chrono::seconds kGiveUpAfter{30};

    explicit GatedLine(Journal& journal) : journal_(journal) {}

    bool Exchange(const std::string& what) {
        std::unique_lock hold(lock_);
        if (refused_) {
            return false;
        }
        ++inFlight_;
        changed_.notify_all();
        if (!changed_.wait_for(hold, kGiveUpAfter, [this] { return permits_ > 0; })) {
            --inFlight_;
            journal_.Add("gave up " + what);
            return false;
        }
        --permits_;
        --inFlight_;
        journal_.Add(what);
        return true;
    }
    void Permit(int exchanges) {
        std::lock_guard hold(lock_);
        permits_ += exchanges;
        changed_.notify_all();
    }
    void Refuse() {
        std::lock_guard hold(lock_);
        refused_ = true;
    }
    // A new device on the line.
    void Reopen() {
        std::lock_guard hold(lock_);
        refused_ = false;
        permits_ = 0;
    }
    bool InFlight() const {
        std::lock_guard hold(lock_);
        return inFlight_ > 0;
    }

private:
    Journal& journal_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    int permits_ = 0;
    int inFlight_ = 0;
    bool refused_ = false;
};

class TestWindow : public CDeviceWindow {
public:
    TestWindow(GatedLine& line, Journal& journal) : line_(line), journal_(journal), port_(journal) {
        auto* layout = new QVBoxLayout(this);
        cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
        uikit::SetControlId(cancel_, uikit::IDCANCEL);
        layout->addWidget(cancel_);
        connect(cancel_, &QPushButton::clicked, this, [this] { CloseWindow(); });
        SetTemplateSize(120, 60);
    }
    ~TestWindow() override {
        EndWorkers();
        journal_.Add("workers ended");
    }

    // Runs `exchanges` exchanges on the command worker, as a read or a write.
    void Run(Exchange kind, int exchanges) {
        WhenBusTaken([this, kind, exchanges] {
            const std::string name = kind == Exchange::Read ? "read " : "write ";
            RunCommand(
                [this, name, exchanges] {
                    for (int i = 0; i < exchanges && line_.Exchange(name + std::to_string(i));
                         ++i) {
                    }
                    return Continuation{};
                },
                kind);
        });
    }
    // A poll cycle of one exchange, under the bus token as the buttons' commands.
    void Poll() {
        StartPolling([this] {
            if (BusToken().TryTake()) {
                line_.Exchange("poll");
                ReleaseBus();
            }
            return std::chrono::milliseconds(1);
        });
    }
    // A poll cycle that hands the token to the window with its result: the window gives it
    // back once it has shown the result.
    void PollHandingOver() {
        StartPolling([this] {
            if (pluginsupport::CBusToken::CHold hold = BusToken().TryHold()) {
                line_.Exchange("poll");
                Bridge().Post([this, hold]() mutable {
                    journal_.Add("poll shown");
                    hold.Release();
                });
            }
            return std::chrono::milliseconds(1);
        });
    }
    // A confirmed change, whose outcome the journal hears of: one exchange named `name`, or
    // `exchanges` of them named "<name> 0", "<name> 1", ...
    void Change(const std::string& name, int exchanges = 1) {
        WhenBusTakenForChange(QString::fromStdString(name), [this, name, exchanges] {
            RunCommand(
                [this, name, exchanges] {
                    bool sent = true;
                    for (int i = 0; i < exchanges && sent; ++i) {
                        sent =
                            line_.Exchange(exchanges == 1 ? name : name + " " + std::to_string(i));
                    }
                    if (sent) {
                        ChangeCompleted();
                    }
                    return Continuation{[this, name, sent] {
                        journal_.Add(name + (sent ? " said" : " said failed"));
                    }};
                },
                Exchange::Write);
        });
    }
    // A command run straight away (the caller holds the token), whose outcome the journal
    // hears of as "<read|write> said".
    void RunSaying(Exchange kind) {
        const std::string name = kind == Exchange::Read ? "read" : "write";
        RunCommand(
            [this, name] {
                line_.Exchange(name);
                return Continuation{[this, name] { journal_.Add(name + " said"); }};
            },
            kind);
    }

    QPushButton* cancel_ = nullptr;
    bool saidWriting = false;
    // Set by a test that follows the end of the line: EndLine says in the journal on which
    // thread it ran, and whether an exchange was still on the line then.
    bool journalLineEnd = false;

protected:
    void EndLine() override {
        if (!journalLineEnd) {
            return;
        }
        if (line_.InFlight()) {
            journal_.Add("line ended during an exchange");
        }
        journal_.Add(QThread::currentThread() == thread() ? "line ended on the window's thread"
                                                          : "line ended on another thread");
    }
    void OnClosing(bool writing) override {
        cancel_->setEnabled(false);
        saidWriting = writing;
        journal_.Add(writing ? "closing after the write" : "closing");
    }
    void StopExchanges() override { line_.Refuse(); }

private:
    // Stands for the window's port: it closes with the window's members.
    struct Port {
        explicit Port(Journal& journal) : journal(journal) {}
        ~Port() { journal.Add("port closed"); }
        Journal& journal;
    };

    GatedLine& line_;
    Journal& journal_;
    Port port_;
};

struct Release {
    Journal* journal = nullptr;
    int calls = 0;
    static void Callback(void* arg) {
        auto* self = static_cast<Release*>(arg);
        ++self->calls;
        self->journal->Add("released");
    }
};

enum class Route { CancelButton, CloseBox, HostCloseWindows };

inline const char* RouteName(Route route) {
    switch (route) {
    case Route::CancelButton:
        return "Cancel";
    case Route::CloseBox:
        return "close box";
    case Route::HostCloseWindows:
        return "Close Window(s)";
    }
    return "";
}

class DeviceWindowTest : public ::testing::Test {
protected:
    DeviceWindowTest() {
        uikit::test::EnsureApplication();
        host = std::make_unique<QMainWindow>();
        host->setCentralWidget(new QMdiArea);
        host->resize(600, 400);
        host->show();
        release.journal = &journal;
    }

    TestWindow* Open() {
        auto* window = new TestWindow(line, journal);
        window->SetStart({host.get(), 2, &Release::Callback, &release, 1});
        EXPECT_TRUE(window->ShowModeless());
        return window;
    }

public:
    static void Close(TestWindow* window, Route route) {
        switch (route) {
        case Route::CancelButton:
            window->cancel_->click();
            break;
        case Route::CloseBox:
            window->SubWindow()->close();
            break;
        case Route::HostCloseWindows:
            EXPECT_TRUE(window->RequestClose());
            break;
        }
    }

protected:
    // A new round: a window on a new device, `exchanges` of `kind` begun, the first on the line.
    TestWindow* OpenBusy(CDeviceWindow::Exchange kind, int exchanges) {
        journal.Add("---");
        release.calls = 0;
        line.Reopen();
        TestWindow* window = Open();
        window->Run(kind, exchanges);
        if (!WaitFor([&] { return line.InFlight(); })) {
            ADD_FAILURE() << "no exchange began";
            return nullptr;
        }
        uikit::test::SaveScreenshot(window, QStringLiteral("device_window_busy"));
        return window;
    }

    std::vector<std::string> Entries() const { return journal.Entries(); }
    // The entries since the last "---".
    std::vector<std::string> EntriesOfThisRound() const {
        std::vector<std::string> entries = journal.Entries();
        entries.erase(entries.begin(), std::find(entries.rbegin(), entries.rend(), "---").base());
        return entries;
    }

    Journal journal;
    GatedLine line{journal};
    Release release;
    std::unique_ptr<QMainWindow> host;
};

} // namespace device_window_test
