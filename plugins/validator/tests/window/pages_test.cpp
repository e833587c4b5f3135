// The page framework inside the window: recording pages in the six slots (one left out), the
// read and write orders with their labels, a failed page, refresh, closing during a read, and
// the window's whole traffic through an independent ccTalk parser.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "model/ValidatorTextIds.h"
#include "node_frame_splitter.h"
#include "platform/serial_port.h"
#include "serilon/Serilon.h"
#include "testsupport/TempDir.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::WaitFor;
// Names indexed by slot number, so kNames[i] is the journal name of PageSlot(i); the expected
// journal vectors below are built from these strings.
const char* const kNames[kPageCount] = {"status", "test", "coins", "sorting", "tuning", "channels"};

// What the pages did, in order, from whichever thread.
struct Journal {
    // Models are read and written on whichever thread runs the window's command while the test
    // thread calls Take, so every access to entries goes through this mutex.
    std::mutex lock;
    std::vector<std::string> entries;
    // Set by a test to make WriteToDevice report failure after the device has already taken the
    // bytes.
    bool failWrite = false;
    void Add(std::string e) {
        std::lock_guard g(lock);
        entries.push_back(std::move(e));
    }
    // Returns the entries so far and leaves the journal empty, so each EXPECT_EQ on Take sees only
    // what happened since the previous Take.
    std::vector<std::string> Take() {
        std::lock_guard g(lock);
        return std::exchange(entries, {});
    }
};
// One global journal shared by all models and tests; SetUp empties it and clears failWrite so no
// test sees another's entries.
Journal journal;
// Atomic because WriteToDevice stores it off the test thread and the test reads it after the
// command ends.
std::atomic<int> lastPreset{0};

// A page model holding one number, kept in the device's "option" field.
class NumberModel : public CQV7PageModel {
public:
    explicit NumberModel(std::size_t slot) : slot_(slot) {}
    // Logs before touching the device, so a failed read still shows in the journal. Only a reply
    // of exactly four bytes is taken, and its last byte becomes the value: the option {0, 0, 0,
    // 42} set in SetUp gives 42.
    bool ReadFromDevice(const PageContext& c) override {
        journal.Add(std::string("read ") + kNames[slot_]);
        std::uint8_t reply[255] = {};
        std::uint32_t length = 0;
        if (CCT_CustomReadOption(c.session, reply, &length) == 0 || length != 4) {
            return false;
        }
        value = reply[3];
        return true;
    }
    // The device call runs first and failWrite is checked only after it, so with failWrite set the
    // device still receives {0, 0, 0, value} while the page reports failure.
    bool WriteToDevice(const PageContext& c) override {
        journal.Add(std::string("write ") + kNames[slot_]);
        lastPreset = c.sorterPreset;
        const std::uint8_t data[4] = {0, 0, 0, value};
        return CCT_CustomWriteOption(c.session, data, 4) != 0 && !journal.failWrite;
    }
    // Copies the whole model, slot_ included, so a clone keeps journalling under the same name.
    std::unique_ptr<CQV7PageModel> Clone() const override {
        return std::make_unique<NumberModel>(*this);
    }
    std::uint8_t value = 0;

private:
    std::size_t slot_;
};

class NumberPage : public CQV7Page {
public:
    explicit NumberPage(QWidget* parent) : CQV7Page(parent) {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    // Parses the edit as unsigned and narrows it to a byte; it never refuses, so every collect
    // succeeds.
    bool CollectEdits(CQV7PageModel& model) override {
        static_cast<NumberModel&>(model).value = static_cast<std::uint8_t>(edit->text().toUInt());
        return true;
    }
    QLineEdit* edit;

protected:
    void ShowValues(const CQV7PageModel& values) override {
        edit->setText(QString::number(static_cast<const NumberModel&>(values).value));
    }
};

// The Sorting slot keeps a default-constructed factory, so the window gets no page there:
// Page(Sorting) is null, while the tab count stays six.
std::array<PageFactory, kPageCount> RecordingPages() {
    std::array<PageFactory, kPageCount> pages;
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (i == std::size_t(PageSlot::Sorting)) {
            continue; // a page that has not landed
        }
        // The model factory captures i so each model journals its own slot name.
        pages[i] = {[i] { return std::make_unique<NumberModel>(i); },
                    [](QWidget* parent) { return new NumberPage(parent); }};
    }
    return pages;
}

class ValidatorPages : public validator_test::ValidatorSimWindowTest {
protected:
    ValidatorPages() : ValidatorSimWindowTest({.size = {1100, 800}}) {}
    // The option field is set before any window opens, so every page's first read yields 42.
    void SetUp() override {
        ValidatorSimWindowTest::SetUp();
        journal.Take();
        journal.failWrite = false;
        sim.SetField("option", {0, 0, 0, 42});
    }
    // Returns null for the Sorting slot, which is why callers test the pointer.
    NumberPage* Page(CQV7MainDialog* w, PageSlot slot) {
        return static_cast<NumberPage*>(w->Tabs()->Page(slot));
    }

    CScopedPages pages{RecordingPages()};
};

TEST_F(ValidatorPages, ReadWriteOrdersLabelsAndAFailedWrite) {
    CQV7MainDialog* w = OpenWindow();
    // The opening read cycle visits test last and skips Sorting, which has no page.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"read status", "read coins", "read tuning",
                                                        "read channels", "read test"}));
    EXPECT_EQ(Page(w, PageSlot::Status)->edit->text(), "42");
    EXPECT_TRUE(Page(w, PageSlot::Status)->edit->isEnabled());
    EXPECT_EQ(w->Tabs()->Page(PageSlot::Sorting), nullptr);
    EXPECT_EQ(w->Tabs()->count(), 6);

    // The labels of a write, seen as they change.
    std::vector<QString> labels;
    // Writes 7 into every page that exists; Page returns null for Sorting, so that slot is
    // skipped.
    for (PageSlot slot : kWriteOrder) {
        if (NumberPage* page = Page(w, slot)) {
            page->edit->setText("7");
        }
    }
    // Every write now fails, yet the expected boxes hold a single error text and the journal still
    // lists every page: one failure does not stop the rest of the cycle.
    journal.failWrite = true;
    // A zero-interval timer samples the progress text on each pass of the event loop, keeping only
    // non-empty texts that differ from the last one kept.
    QTimer spy;
    QObject::connect(&spy, &QTimer::timeout, [&] {
        const QString t = w->ProgressText();
        if (!t.isEmpty() && (labels.empty() || labels.back() != t)) {
            labels.push_back(t);
        }
    });
    spy.start(0);
    // Clears the recorded requests so the counts below cover only this write.
    sim.Slave().ClearRequests();
    w->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    spy.stop();
    // In the write cycle tuning is read rather than written, and the order differs from the
    // opening read.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"write status", "write test", "write coins",
                                                        "read tuning", "write channels"}));
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error executing Command"});
    // The user's value stays on the page; the device got it.
    EXPECT_EQ(Page(w, PageSlot::Status)->edit->text(), "7");
    EXPECT_EQ(sim.Field("option"), (std::vector<std::uint8_t>{0, 0, 0, 7}));
    // The command holds the device lock from its first write to the stamp: no poll between.
    const auto requests = sim.Slave().Requests();
    const auto first = std::find_if(requests.begin(), requests.end(),
                                    [](const auto& r) { return r.header == 28; });
    const auto stamp = std::find_if(requests.begin(), requests.end(),
                                    [](const auto& r) { return r.header == 24; });
    ASSERT_NE(first, requests.end());
    ASSERT_NE(stamp, requests.end());
    // Four requests with header 28 between the first one and the first header-24 request, matching
    // the four write entries in the journal.
    EXPECT_EQ(std::count_if(first, stamp, [](const auto& r) { return r.header == 28; }), 4);
    EXPECT_EQ(std::count_if(first, stamp, [](const auto& r) { return r.header == 254; }), 0);
    for (const QString& l : labels) {
        EXPECT_TRUE(l.startsWith("Writing ")) << l.toStdString();
    }
    uikit::test::SaveScreenshot(w, "validator_window_pages");

    // Read asks the monitor to read everything again.
    w->OnRead();
    // Checked right after OnRead returns: Write is disabled at once, before the cycle ends.
    EXPECT_FALSE(w->ButtonEnabled(kIdWrite));
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    // A full read of the five existing pages, as at opening.
    EXPECT_EQ(journal.Take().size(), 5u);
    w->RequestClose();
}

// A page is built when its tab is first shown, and then shows what the window gave it
// meanwhile: the values read, and whether the pages are shown or cleared.
TEST_F(ValidatorPages, APageBuiltLateShowsWhatItMissed) {
    CQV7MainDialog* w = OpenWindow();
    EXPECT_EQ(w->Tabs()->BuiltPage(PageSlot::Coins), nullptr) << "built before it was shown";
    // Showing the tab is what builds the Coins page; it then gets the 42 read at opening.
    w->Tabs()->setCurrentIndex(int(PageSlot::Coins));
    auto* coins = static_cast<NumberPage*>(w->Tabs()->BuiltPage(PageSlot::Coins));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->edit->text(), "42");
    EXPECT_TRUE(coins->edit->isEnabled());
    uikit::test::SaveScreenshot(w, "validator_window_page_built_late");

    ASSERT_EQ(w->Tabs()->BuiltPage(PageSlot::Tuning), nullptr);
    // Clears before Tuning exists; Page, unlike BuiltPage, returns a built page, which must show
    // both the values read and the cleared state.
    w->ClearAllPages();
    NumberPage* tuning = Page(w, PageSlot::Tuning);
    EXPECT_EQ(tuning->edit->text(), "42") << "a cleared page keeps its values";
    EXPECT_FALSE(tuning->edit->isEnabled());
}

TEST_F(ValidatorPages, StatusSettingsReachEveryPageAndTheNextWrite) {
    CQV7MainDialog* w = OpenWindow();
    // Both settings are set before the write, so the page context and the model's WriteToDevice
    // context carry preset 3.
    w->SetSorterPreset(3);
    w->SetDutyCycle(2);
    EXPECT_EQ(Page(w, PageSlot::Coins)->Context().sorterPreset, 3);
    EXPECT_EQ(w->GetDutyCycle(), 2);
    w->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    EXPECT_EQ(lastPreset, 3);
    w->RequestClose();
}

TEST_F(ValidatorPages, EscapeDuringAReadClosesAfterTheCycleAndFreesThePort) {
    sim.Slave().SetHeaderDelay(29, 150); // a slow option read keeps the cycle busy
    // StartWindow returns while the read cycle runs; the QPointer turns null once the window is
    // deleted.
    QPointer<CQV7MainDialog> w = StartWindow();
    ASSERT_TRUE(WaitFor([&] { return w->ProgressText().startsWith("Reading"); }))
        << "never held: w->ProgressText().startsWith(\"Reading\")";
    EXPECT_TRUE(w->ButtonEnabled(kIdCancel)); // usable while the pages are read
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w.data(), &escape);
    ASSERT_TRUE(WaitFor([&] { return w.isNull(); })) << "the window was never freed";
    // The port is released exactly once, and a fresh open of the same port succeeds.
    EXPECT_EQ(released.calls, 1);
    platform::SerialPort other;
    EXPECT_TRUE(other.Open("\\\\.\\COM3"));
}

TEST_F(ValidatorPages, WholeTrafficSplitsIntoValidFrames) {
    // Needs node and the installed parser; otherwise the test is skipped rather than failed.
    if (!node_frames::OnPath("node") || !node_frames::ParserInstalled(FRAME_SPLITTER_DIR)) {
        GTEST_SKIP() << "run scripts/node-deps.sh to install the frame parser";
    }
    sim.Slave().Device().ClearTranscript();
    CQV7MainDialog* w = OpenWindow();
    w->OnWrite();
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    CloseWindow();

    node_frames::Bytes traffic;
    // Concatenates every transcript entry in order, both directions, into one byte stream for the
    // parser.
    for (const auto& entry : sim.Slave().Device().Transcript()) {
        traffic.insert(traffic.end(), entry.bytes.begin(), entry.bytes.end());
    }
    ASSERT_FALSE(traffic.empty());
    testsupport::TempDir dir;
    const auto frames = node_frames::SplitWithNode(FRAME_SPLITTER_DIR, traffic, dir.File("t.bin"));
    std::size_t bytes = 0;
    for (const auto& f : frames) {
        // Each frame's bytes must sum to zero modulo 256.
        EXPECT_EQ(node_frames::SumModulo256(f), 0u);
        bytes += f.size();
    }
    EXPECT_EQ(bytes, traffic.size());                            // nothing left over between frames
    EXPECT_GE(frames.size(), 2 * sim.Slave().Requests().size()); // echo and reply of each
}

} // namespace
} // namespace qv4hd
