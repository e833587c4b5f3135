// The plug-in's exports against the key simulator: the ping on a key, a silent and a missing
// port; the start on a missing port and on a fresh profile; the firmware answer; the version.
#include "window/dk_window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "common/plugin_interface.h"
#include "harness/pty_device.h"
#include "platform/registry.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/KeyPort.h"
#include "ui/CfgDialog.h"

using dktest::ReleaseCounter;
using dktest::WaitFor;

namespace {

// Answers the next settings dialogs with OK or Cancel.
class SettingsAnswer {
public:
    explicit SettingsAnswer(bool confirm) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, confirm] {
            if (auto* d = qobject_cast<tallivon::CCfgDialog*>(QApplication::activeModalWidget())) {
                ++shown;
                confirm ? d->accept() : d->reject();
            }
        });
        timer_.start();
    }
    int shown = 0;

private:
    QTimer timer_;
};

class ExportsTest : public dktest::WindowTest {
protected:
    // The window Device_StartDialog opened, once its first poll enabled it.
    tallivon::CHJMainDialog* Started() {
        auto windows = frame.findChildren<tallivon::CHJMainDialog*>();
        EXPECT_EQ(windows.size(), 1);
        if (windows.size() != 1) {
            return nullptr;
        }
        window = windows.front();
        EXPECT_TRUE(WaitFor([&] { return Enabled(window, tallivon::kIdDownloadAudit); }));
        return window;
    }
};

} // namespace

TEST_F(ExportsTest, PingFindsTheKeyOnlyWhereItAnswers) {
    devsim::PtyDevice silent(ports, "COM6");
    EXPECT_EQ(Device_Ping(4), 1);
    EXPECT_EQ(Device_Ping(5), 0);  // a port that stays silent
    EXPECT_EQ(Device_Ping(29), 0); // no such port
    // Nothing was left open: the window's own open succeeds at once.
    CRS232Handler port;
    tallivon::ConfigureKeyPort(port, 4);
    ASSERT_TRUE(port.Reserve());
    EXPECT_TRUE(port.Open());
    port.Release();
}

TEST_F(ExportsTest, StartOnAMissingPortReleasesOnceAndSaysSo) {
    SettingsAnswer settings(true);
    EXPECT_EQ(Device_StartDialog(&frame, 29, &ReleaseCounter::Callback, &released, 1), 0);
    EXPECT_EQ(released.calls, 1);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), "Cannot Open serial Port");
    EXPECT_TRUE(frame.findChildren<tallivon::CHJMainDialog*>().empty());
}

TEST_F(ExportsTest, FreshProfileAsksForTheSettingsThenOpensTheWindow) {
    SettingsAnswer settings(true);
    EXPECT_EQ(Device_StartDialog(&frame, 4, &ReleaseCounter::Callback, &released, 1), 1);
    EXPECT_EQ(settings.shown, 1);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"Failed to load some registry values, default assigned"}));
    ASSERT_NE(Started(), nullptr);
    EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Password);
    // The dialog's OK stored a complete set: the next start asks nothing.
    EXPECT_TRUE(tallivon::CConfig().Load());
    Close();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(ExportsTest, CancelledFirstSettingsLeaveTheCodeUnmasked) {
    SettingsAnswer settings(false);
    tallivon::tallivonSettings = {}; // as loaded by a fresh process
    EXPECT_EQ(Device_StartDialog(&frame, 4, &ReleaseCounter::Callback, &released, 1), 1);
    ASSERT_NE(Started(), nullptr);
    EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(window->OperatorEdit()->text(), QString::number(dktest::kOperator));
    Close();
}

TEST_F(ExportsTest, FirmwareUpdateSaysThereIsNoneAndReleases) {
    EXPECT_EQ(Device_UpdateFirmware(&frame, 4, &ReleaseCounter::Callback, &released, 1), 1);
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Tallivon firmware cannot be updated!"}));
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(key.Frames().empty());
}

TEST_F(ExportsTest, VersionOfATestProgramWithoutVersionBlockIsZero) {
    std::uint8_t v[6] = {9, 9, 9, 9, 9, 9};
    std::int32_t year = 9;
    EXPECT_EQ(Device_GetDllVersion(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &year), 1);
    EXPECT_EQ(std::vector<int>(v, v + 6), std::vector<int>(6, 0));
    EXPECT_EQ(year, 0);
}
