// A host frame with its MDI area, the data-key simulator on COM5, recorded message boxes, a
// counting release callback, a clean settings hive, and waiting with the event loop running.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "datakey/audit_block_builder.h"
#include "datakey/datakey_sim.h"
#include "event_wait.h" // the key-system tests' WaitFor
#include "model/Config.h"
#include "model/KeyLink.h"
#include "protocol/HJKeyInfo.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "ui/HJMainDialog.h"
#include "ui/PathDialog.h"
#include "ui/TallivonTexts.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

namespace dktest {

// Long enough for a silent key: every frame is sent several times.
inline bool WaitFor(const std::function<bool()>& done) {
    return window_test::WaitFor(done, 30000);
}

// Types `path` into every folder chooser and presses OK.
class FolderChoice {
public:
    explicit FolderChoice(QString path)
        : previous_(tallivon::CPathDialog::SetHook([this, path](tallivon::CPathDialog& d) {
              ++shown;
              d.PathEdit()->setText(path);
              d.OkButton()->click();
          })) {}
    ~FolderChoice() { tallivon::CPathDialog::SetHook(previous_); }
    int shown = 0;

private:
    tallivon::CPathDialog::Hook previous_;
};

struct ReleaseCounter {
    static void Callback(void* arg) { ++static_cast<ReleaseCounter*>(arg)->calls; }
    int calls = 0;
};

// The outcomes of a write or an erase the key took, and of one whose answer did not come in time.
inline const QString kErased = QStringLiteral("The audit data on the key have been erased.");
inline const QString kEraseNotConfirmed =
    QStringLiteral("The key did not confirm the erase: the audit data may have been erased. "
                   "Download the audit data to check.");
inline const QString kSettingsChanged = QStringLiteral("Tallivon settings changed");
inline const QString kSettingsNotConfirmed = QStringLiteral(
    "The key did not confirm the Tallivon settings: they may have been written all the same.");

inline constexpr std::uint32_t kKeySerial = 3000123;
inline constexpr std::uint16_t kOperator = 4321;

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        key.SetKeyInfo(kKeySerial, kOperator, tallivon::PackKeyDate(14, 3, 2012), 7);
        frame.setCentralWidget(new QMdiArea);
        frame.resize(900, 700);
        frame.show();
        tallivon::tallivonSettings = {};
        tallivon::tallivonSettings.PwdFields = 1;
    }
    ~WindowTest() override {
        if (window) {
            window->DestroyWindow();
            WaitFor([this] { return window.isNull(); });
        }
    }

    // Opens a window on COM5 as Device_StartDialog does, and waits until the first poll has
    // enabled its controls.
    tallivon::CHJMainDialog* Open(bool waitForPoll = true) {
        auto link = tallivon::CKeyLink::Open(4);
        EXPECT_TRUE(link);
        auto* w = new tallivon::CHJMainDialog(std::move(link));
        w->SetStart({&frame, 4, &ReleaseCounter::Callback, &released, 1});
        w->currencyFile = DATAKEY_SOURCE_DIR "/currencies.txt";
        w->reportTemplate = home.Path() + "/AuditReportTemplate.html";
        window = w;
        EXPECT_TRUE(w->ShowModeless());
        if (waitForPoll) {
            EXPECT_TRUE(WaitFor([w] { return Enabled(w, tallivon::kIdDownloadAudit); }));
        }
        return w;
    }

    static bool Enabled(tallivon::CHJMainDialog* w, int id) { return w->Button(id)->isEnabled(); }

    // Types `text` into the operator code as the user does, then leaves the field.
    void TypeOperator(const QString& text) {
        window->OperatorEdit()->setFocus();
        window->OperatorEdit()->selectAll();
        QTest::keyClicks(window->OperatorEdit(), text);
        window->Button(tallivon::kIdWriteSettings)->setFocus();
        QCoreApplication::processEvents();
    }

    // Clicks `id` once the idle token is free (a click that finds the poll using the key does
    // nothing), and waits until the command has run and given the token back.
    void Command(int id) {
        ASSERT_TRUE(WaitFor([&] {
            if (window->CommandRunning()) {
                return true;
            }
            if (window->IdleToken().IsFree()) {
                window->Button(id)->click();
            }
            return window->CommandRunning();
        }));
        ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
    }

    void Close() {
        window->Button(tallivon::kIdCancel)->click();
        ASSERT_TRUE(WaitFor([this] { return window.isNull(); }));
    }

    uikit::test::ApplicationScope app;
    testsupport::TempDir home;
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::DataKeySim key{ports, "COM5"};
    QMainWindow frame;
    uikit::test::MessageBoxRecorder boxes;
    ReleaseCounter released;
    QPointer<tallivon::CHJMainDialog> window;
};

} // namespace dktest
