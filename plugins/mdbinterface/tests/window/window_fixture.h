// A host frame with its MDI area, the interface simulator on COM3, recorded message boxes, a
// counting release callback, and a way to let the event loop run until something happened.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "event_wait.h" // the key-system tests' WaitFor
#include "harness/fault_line.h"
#include "mdbinterface/mdb_interface_sim.h"
#include "ui/MainDialog.h"
#include "ui/MdbTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

namespace mdbtest {

// Waits long enough for a silent line: every command is tried three times.
inline bool WaitFor(const std::function<bool()>& done) {
    return window_test::WaitFor(done, 30000);
}

// Answers every file dialog with `path`.
class FileChoice {
public:
    explicit FileChoice(QString path)
        : previous_(uikit::SetFileDialogHook(
              [path](const uikit::FileDialogRequest& r) -> std::optional<QString> {
                  EXPECT_EQ(r.defaultExtension, "tq3");
                  EXPECT_EQ(r.filter, "TQ3 files (*.tq3)|*.tq3|All Files (*.*)|*.*||");
                  return path;
              })) {}
    ~FileChoice() { uikit::SetFileDialogHook(previous_); }
    FileChoice(const FileChoice&) = delete;
    FileChoice& operator=(const FileChoice&) = delete;

private:
    uikit::FileDialogHook previous_;
};

// Types `text` into coin `row` as a user does and leaves the cell with Enter.
inline void TypeCoin(uikit::CGridCtrl* grid, int row, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(grid->EditCell(row, 1));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !grid->IsEditing(); }));
}

struct ReleaseCounter {
    static void Callback(void* arg) { ++static_cast<ReleaseCounter*>(arg)->calls; }
    int calls = 0;
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        EXPECT_TRUE(line.Connect());
        frame.setCentralWidget(new QMdiArea);
        frame.resize(900, 700);
        frame.show();
    }
    ~WindowTest() override {
        if (window) {
            window->DestroyWindow();
            WaitFor([this] { return window.isNull(); });
        }
    }

    // Opens a window on COM3 and waits until it shows the interface's configuration.
    tq3mdb::CTQ3MDB_MainDialog* Open(bool waitForConfiguration = true) {
        auto* w = new tq3mdb::CTQ3MDB_MainDialog;
        w->SetStart({&frame, 2, &ReleaseCounter::Callback, &released, 1});
        window = w;
        EXPECT_TRUE(w->ShowModeless());
        if (waitForConfiguration) {
            EXPECT_TRUE(WaitFor([w] { return w->Button(tq3mdb::kIdWrite)->isEnabled(); }));
        }
        return w;
    }

    void Close() {
        window->Button(tq3mdb::kIdCancel)->click();
        ASSERT_TRUE(WaitFor([this] { return window.isNull(); }));
    }

    uikit::test::ApplicationScope app;
    devsim::PortsDirectory ports;
    // The interface behind a line that can be pulled out and plugged in again, as a USB adapter.
    devsim::FaultLine line{ports, "COM3"};
    devsim::MdbInterfaceSim sim{line.Inside(), "COM3"};
    QMainWindow frame;
    uikit::test::MessageBoxRecorder boxes;
    ReleaseCounter released;
    QPointer<tq3mdb::CTQ3MDB_MainDialog> window;
};

} // namespace mdbtest
