// The validator window as the host opens it, for the window tests: a sub-window of the
// multiple-document area of a shown frame, started through Device_StartDialog on COM3 with a
// release callback that counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractButton>

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QSize>

#include "common/plugin_interface.h"
#include "model/PageModel.h"
#include "model/ValidatorTextIds.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"

namespace validator_test {

// The port index of "COM3", where the tests' simulators listen.
inline constexpr std::uint8_t kCom3 = 2;

// How a fixture shows the window.
struct WindowFrame {
    QSize size;             // the frame's size; an empty one leaves the frame its own
    bool maximized = false; // the window fills the area, for screenshots of whole pages
};

// A derived fixture declares its simulator after this base, so the simulator goes before the
// frame and the ports; the window and the workers it runs against the simulator go before all
// of them: TearDown closes a window still open and waits until it is deleted.
class ValidatorWindowTest : public ::testing::Test {
protected:
    explicit ValidatorWindowTest(WindowFrame shown = {}) : shown_(shown) {}

    void SetUp() override {
        frame.setCentralWidget(area = new QMdiArea(&frame));
        if (shown_.size.isValid()) {
            frame.resize(shown_.size);
        }
        frame.show();
    }
    void TearDown() override {
        uikit::SetFileDialogHook({});
        CloseWindow();
    }

    // Opens the window as the host does and returns it, null when none is left in the area;
    // a window whose start fails later closes on its own.
    qv4hd::CQV7MainDialog* StartWindow() {
        EXPECT_EQ(Device_StartDialog(&frame, kCom3, &ReleaseCounter::Callback, &released, 1), 1);
        ++started;
        const auto windows = area->findChildren<qv4hd::CQV7MainDialog*>();
        window = windows.isEmpty() ? nullptr : windows.last();
        if (window && shown_.maximized) {
            window->showMaximized();
        }
        return window;
    }
    // StartWindow, then waits until the window has read its pages: Write is enabled.
    qv4hd::CQV7MainDialog* OpenWindow() {
        StartWindow();
        EXPECT_TRUE(WaitFor([&] { return window->ButtonEnabled(qv4hd::kIdWrite); }))
            << "Write never came back enabled";
        return window;
    }
    // Brings the page of `slot` to the front and returns it.
    template <class Page> Page* SelectPage(qv4hd::PageSlot slot) {
        window->Tabs()->setCurrentIndex(int(slot));
        return static_cast<Page*>(window->Tabs()->Page(slot));
    }
    // Clicks the button `id` of the page of `slot`, brought to the front; it must be enabled.
    void ClickPageButton(qv4hd::PageSlot slot, int id) {
        window->Tabs()->setCurrentIndex(int(slot));
        auto* button =
            qobject_cast<QAbstractButton*>(uikit::FindControl(window->Tabs()->Page(slot), id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // Asks the window to close, as the host's Windows dialog does, and waits until it is gone.
    void CloseWindow() {
        if (window) {
            window->RequestClose();
            ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window was never freed";
        }
        window = nullptr;
    }

    uikit::test::ApplicationScope app;
    uikit::test::MessageBoxRecorder boxes;
    ReleaseCounter released; // before the frame: a window the frame deletes still calls it
    int started = 0;         // windows StartWindow opened; each releases its port once
    QMainWindow frame;
    QMdiArea* area = nullptr;
    devsim::PortsDirectory ports;
    QPointer<qv4hd::CQV7MainDialog> window;

private:
    WindowFrame shown_;
};

// For its lifetime: every box's text is recorded and answered OK, and a question (a box with
// more than an OK) first runs `atQuestion`, as a validator swapped while it is up.
class AtQuestion {
public:
    explicit AtQuestion(std::function<void()> atQuestion)
        : previous_(
              uikit::SetMessageBoxHook([this, atQuestion](const uikit::MessageBoxRequest& box) {
                  texts.push_back(box.text.toStdString());
                  if (box.buttons != uikit::MsgButtons::Ok) {
                      atQuestion();
                  }
                  return uikit::IDOK;
              })) {}
    ~AtQuestion() { uikit::SetMessageBoxHook(previous_); }
    AtQuestion(const AtQuestion&) = delete;
    AtQuestion& operator=(const AtQuestion&) = delete;

    std::vector<std::string> texts;

private:
    uikit::MessageBoxHook previous_;
};

// The window against one validator simulator on COM3 for the whole test, set up as the preset
// named (the first preset when none is).
class ValidatorSimWindowTest : public ValidatorWindowTest {
protected:
    explicit ValidatorSimWindowTest(WindowFrame shown = {}, std::string_view preset = {})
        : ValidatorWindowTest(shown),
          sim(ports, "COM3",
              preset.empty() ? devsim::validator::ValidatorPresets()[0]
                             : *devsim::validator::FindValidatorPreset(preset)) {}

    devsim::validator::ValidatorSim sim;
};

} // namespace validator_test
