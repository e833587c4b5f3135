// The key page's commands reach only the key the user asked about, in a real key-system window
// against both reader simulators, offscreen: a key swapped in the field while the erase's
// warning is up or while "Write on Key!" waits for the bus token (the page may show the other
// key, locked, or still show the first one) is left as it is, and the user is told; the same
// for a configuration-key write whose overwrite question is up. A close while a key write
// waits for the reader carries it out, or says by name that it was not sent; a close while a
// configuration key is on the line writes that key and says how many of the run were written.
// Screenshots: the page after a refused erase, a close waiting for a key write.
#include "window_fixture.h"

#include "key_codes.h"

#include "keysystem_keys/transponder_key.h"
#include "model/KeySystemTextIds.h"
#include "ui/ConfigKeyDialog.h"
#include "ui/KeyPage.h"
#include "uikit/grid_ctrl.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>

namespace window_test {
namespace {

using tolvane::CTLNKeyTabDialog;
using tolvane::CTLNKeyTabDialog_ConfigurationKeyDialog;
using namespace tolvane::key_page;
namespace ck = tolvane::config_key;

enum class Reader { ModBus, Legacy };

// What the user is told when the key in the field is not the one asked about.
const QString kAnotherKey = "Another key is in the reader's field";

// A key in the field, for a failure message.
std::string Describe(const std::optional<devsim::TransponderKey>& key) {
    if (!key) {
        return "no key";
    }
    const devsim::KeyFields f = devsim::ReadKeyFields(*key);
    return "key " + std::to_string(f.serial) + ", type " + std::to_string(f.type) + ", credit " +
           std::to_string(f.credit);
}

class KeyCommandTargetTest : public WindowTest {
protected:
    ~KeyCommandTargetTest() override {
        if (hooked_) {
            uikit::SetMessageBoxHook(previous_);
        }
    }

    void StartReader(Reader reader) {
        reader_ = reader;
        if (reader == Reader::ModBus) {
            modbus = std::make_unique<devsim::ModbusReaderSim>(ports, "COM1");
            SeedModBusReader(*modbus);
        } else {
            legacy = std::make_unique<devsim::LegacyReaderSim>(ports, "COM1");
            SeedLegacyReader(*legacy);
        }
    }
    void Place(const devsim::TransponderKey& key) {
        if (modbus) {
            modbus->PlaceKey(key);
        } else {
            legacy->InsertKey(key);
        }
    }
    std::optional<devsim::TransponderKey> FieldKey() const {
        return modbus ? modbus->Key() : legacy->Key();
    }
    std::uint8_t Kind() const {
        return reader_ == Reader::ModBus ? tolvane::kDeviceModBus : tolvane::kDeviceLegacy;
    }

    // Opens the window with `key` in the field, waits until the page shows it and types its
    // codes (1, 2, 3).
    void OpenAndUnlock(const devsim::TransponderKey& key) {
        Place(key);
        window = Open(Kind(), tolvane::LandedPages());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitForPagesShown(window));
        page = dynamic_cast<CTLNKeyTabDialog*>(window->KeyPage());
        ASSERT_NE(page, nullptr);
        window->PageTab()->setCurrentIndex(0);
        ASSERT_TRUE(WaitForKeyShown(devsim::ReadKeyFields(key).serial));
        ASSERT_TRUE(TypeKeyCodes(page));
        ASSERT_TRUE(WaitFor([&] { return page->Button(kWrite)->isEnabled(); }));
    }
    bool WaitForKeyShown(std::uint32_t serial) {
        return WaitFor(
            [&] {
                return window->Poll().keyPresent &&
                       page->Edit(kSerial)->text() == QString::number(serial) &&
                       page->Edit(kOperator)->isEnabled() && page->StatusLabel()->text().isEmpty();
            },
            kPagesReadLimitMs);
    }

    // Answers every box through `answer` (nothing: OK) and keeps its text.
    void Answer(std::function<int(const uikit::MessageBoxRequest&)> answer) {
        const uikit::MessageBoxHook before =
            uikit::SetMessageBoxHook([this, answer](const uikit::MessageBoxRequest& r) {
                texts.push_back(r.text);
                return answer ? answer(r) : uikit::IDOK;
            });
        if (!hooked_) {
            previous_ = before;
            hooked_ = true;
        }
    }
    bool Said(const QString& start) const {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const QString& t) { return t.startsWith(start); });
    }

    std::unique_ptr<devsim::ModbusReaderSim> modbus;
    std::unique_ptr<devsim::LegacyReaderSim> legacy;
    CTolvaneNewDialog* window = nullptr;
    CTLNKeyTabDialog* page = nullptr;
    std::vector<QString> texts;

private:
    Reader reader_ = Reader::ModBus;
    uikit::MessageBoxHook previous_;
    bool hooked_ = false;
};

// ---- a key swapped before the command reaches the reader ----

enum class Moment { EraseWarningUp, WriteWaitsForToken };
enum class Swap {
    Direct,      // the other key replaces the first at once: the page still shows the first
    ShownLocked, // the first leaves, the other comes and the page shows it, locked
};

struct SwapCase {
    const char* name;
    Reader reader;
    Moment moment;
    Swap swap;
};

void PrintTo(const SwapCase& c, std::ostream* out) {
    *out << c.name;
}

class KeySwapTest : public KeyCommandTargetTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(KeySwapTest, TheOtherKeyIsLeftAsItIsAndTheUserIsTold) {
    const SwapCase& c = GetParam();
    StartReader(c.reader);
    OpenAndUnlock(*devsim::DemoKey("user"));
    const devsim::TransponderKey other = *devsim::DemoKey("recharge"); // 40002, credit 250.00
    const auto swapKeys = [&] {
        if (c.swap == Swap::ShownLocked) {
            if (modbus) {
                modbus->RemoveKey();
            } else {
                legacy->RemoveKey();
            }
            ASSERT_TRUE(WaitFor([&] { return !window->Poll().keyPresent; }, kPagesReadLimitMs));
            Place(other);
            ASSERT_TRUE(WaitForKeyShown(40002));
            ASSERT_FALSE(page->Button(kWrite)->isEnabled()) << "the other key is shown locked";
        } else {
            Place(other);
        }
    };
    const std::uint32_t done = window->CommandsDone();
    if (c.moment == Moment::EraseWarningUp) {
        Answer([&](const uikit::MessageBoxRequest& r) {
            if (r.stringId == tolvane::kIdsKeyEraseWarning) {
                swapKeys();
            }
            return uikit::IDOK;
        });
        ASSERT_TRUE(ClickWhenEnabled(page->Button(kErase)));
    } else {
        Answer(nullptr);
        page->Edit(kCredit)->setText("3.00");
        ASSERT_TRUE(TakeTokenWhileEnabled(window, page->Button(kWrite)));
        page->Button(kWrite)->click();
        swapKeys();
        window->BusToken().Release();
    }
    ASSERT_TRUE(WaitFor([&] { return Said(kAnotherKey) || window->CommandsDone() > done; },
                        kPagesReadLimitMs));
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }, kPagesReadLimitMs));
    EXPECT_TRUE(FieldKey() == other) << "the other key was changed: " << Describe(FieldKey());
    if (legacy) {
        EXPECT_FALSE(legacy->LastKeyInitialisation().has_value()) << "a key was initialised";
    }
    EXPECT_TRUE(Said(kAnotherKey));
    EXPECT_NE(window->OutcomeLabel()->text(), "The key was erased.");
    EXPECT_NE(window->OutcomeLabel()->text(), "The key was written.");
    // The page shows the key in the field, as read: the other one, locked.
    ASSERT_TRUE(WaitForKeyShown(40002));
    EXPECT_EQ(page->Edit(kCredit)->text(), "250.00");
    EXPECT_FALSE(page->Button(kWrite)->isEnabled());
    EXPECT_FALSE(page->Button(kErase)->isEnabled());
    uikit::test::SaveScreenshot(window, (std::string("key_refused_") + c.name).c_str());
}

INSTANTIATE_TEST_SUITE_P(Commands, KeySwapTest,
                         ::testing::Values(SwapCase{"ModBusEraseOtherKeyShown", Reader::ModBus,
                                                    Moment::EraseWarningUp, Swap::ShownLocked},
                                           SwapCase{"ModBusEraseDirectSwap", Reader::ModBus,
                                                    Moment::EraseWarningUp, Swap::Direct},
                                           SwapCase{"ModBusWriteDirectSwap", Reader::ModBus,
                                                    Moment::WriteWaitsForToken, Swap::Direct},
                                           SwapCase{"LegacyEraseDirectSwap", Reader::Legacy,
                                                    Moment::EraseWarningUp, Swap::Direct},
                                           SwapCase{"LegacyWriteDirectSwap", Reader::Legacy,
                                                    Moment::WriteWaitsForToken, Swap::Direct}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a key swapped while its banks are written ----

class KeySwapDuringWriteTest : public KeyCommandTargetTest,
                               public ::testing::WithParamInterface<Reader> {};

// Key 40001 is taken out after the reader stored the first bank of "Write on Key!" (legacy: its
// first half) and 40002 put in: 40002 is left as it is, and the user hears which key the write
// was for, that it left the field and may be partly written, and that 40002, which came in
// its place, may have been written; no success is said.
TEST_P(KeySwapDuringWriteTest, TheOtherKeyIsLeftAsItIsAndNoSuccessIsSaid) {
    StartReader(GetParam());
    OpenAndUnlock(*devsim::DemoKey("user"));
    const devsim::TransponderKey other = *devsim::DemoKey("recharge");
    if (modbus) {
        modbus->SwapKeyAfterWrites(1, other);
    } else {
        legacy->SwapKeyAfterWrites(1, other);
    }
    Answer(nullptr);
    page->Edit(kCredit)->setText("3.00");
    const std::uint32_t done = window->CommandsDone();
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kWrite)));
    const QString left = "Key 40001, which the write was for, left the reader's field during the "
                         "write, and key 40002 came in its place: nothing more was written to any "
                         "key.\nKey 40001 may be partly written, and key 40002 may have been "
                         "written.";
    ASSERT_TRUE(
        WaitFor([&] { return Said(left) || window->CommandsDone() > done; }, kPagesReadLimitMs));
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }, kPagesReadLimitMs));
    EXPECT_TRUE(Said(left));
    EXPECT_TRUE(FieldKey() == other) << "the other key was changed: " << Describe(FieldKey());
    EXPECT_FALSE(Said("The key was written."));
    EXPECT_NE(window->OutcomeLabel()->text(), "The key was written.");
    uikit::test::SaveScreenshot(window, GetParam() == Reader::ModBus
                                            ? "key_left_during_write_modbus"
                                            : "key_left_during_write_legacy");
}

INSTANTIATE_TEST_SUITE_P(Readers, KeySwapDuringWriteTest,
                         ::testing::Values(Reader::ModBus, Reader::Legacy), [](const auto& info) {
                             return std::string(info.param == Reader::ModBus ? "ModBus" : "Legacy");
                         });

// ---- configuration keys ----

class ConfigKeySwapTest : public KeyCommandTargetTest,
                          public ::testing::WithParamInterface<Reader> {};

// The key put in for the run holds money: the user is asked whether to overwrite it, and
// meanwhile another key comes into the field. The answer was about the first key only.
TEST_P(ConfigKeySwapTest, AKeySwappedWhileTheOverwriteQuestionIsUpIsLeftAsItIs) {
    StartReader(GetParam());
    devsim::KeyFields config = devsim::ReadKeyFields(*devsim::DemoKey("config"));
    config.type = GetParam() == Reader::ModBus ? 0xF3 : 0xFF;
    OpenAndUnlock(devsim::MakeKey(config));
    const devsim::TransponderKey other = *devsim::DemoKey("recharge");
    int questions = 0;
    Answer([&](const uikit::MessageBoxRequest& r) {
        if (r.text.startsWith("Insert Configuration Key")) {
            Place(*devsim::DemoKey("user")); // a key holding credit and bonus
        } else if (r.buttons == uikit::MsgButtons::YesNo) {
            ++questions;
            Place(other);
            return uikit::IDYES;
        }
        return uikit::IDOK;
    });
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        dialog.CheckBox(ck::kOperatorCode)->click();
        dialog.accept();
    });
    page->Button(kWrite)->click();
    ASSERT_TRUE(WaitFor(
        [&] {
            return !texts.empty() && !window->CommandRunning() &&
                   page->StatusLabel()->text().isEmpty() && !texts.back().startsWith("Insert") &&
                   !texts.back().startsWith("WARNING") && !texts.back().startsWith("The key");
        },
        kPagesReadLimitMs));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(FieldKey() == other) << "the other key was overwritten: " << Describe(FieldKey());
    EXPECT_TRUE(Said(kAnotherKey));
    EXPECT_FALSE(Said("Configuration Key generation terminated correctly."));
}

INSTANTIATE_TEST_SUITE_P(Readers, ConfigKeySwapTest,
                         ::testing::Values(Reader::ModBus, Reader::Legacy), [](const auto& info) {
                             return std::string(info.param == Reader::ModBus ? "ModBus" : "Legacy");
                         });

// ---- a close while a key write waits or runs ----

struct CloseCase {
    const char* name;
    Reader reader;
    bool limitPasses; // the close's limit passes before the reader is free
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class KeyWriteCloseTest : public KeyCommandTargetTest,
                          public ::testing::WithParamInterface<CloseCase> {};

TEST_P(KeyWriteCloseTest, IsCarriedOutOrSaidNotToHaveBeenSent) {
    const CloseCase& c = GetParam();
    StartReader(c.reader);
    OpenAndUnlock(*devsim::DemoKey("user"));
    Answer(nullptr);
    QPointer<CTolvaneNewDialog> open = window;
    page->Edit(kCredit)->setText("3.00");
    // The reader is busy (the test holds the token) as "Write on Key!" is pressed; the window
    // is closed while the write waits for it.
    ASSERT_TRUE(TakeTokenWhileEnabled(window, page->Button(kWrite)));
    page->Button(kWrite)->click();
    if (c.limitPasses) {
        window->SetCloseLimit(std::chrono::milliseconds(1));
    }
    window->CancelButton()->click();
    ASSERT_TRUE(window->IsClosing());
    uikit::test::SaveScreenshot(window, "key_write_waits_at_close");
    const QString dropped = "The window closed before \"Write on Key!\" could be carried out";
    if (c.limitPasses) {
        // Said while the token is still held: the write never reached the reader.
        ASSERT_TRUE(WaitFor([&] { return Said(dropped); }, kPagesReadLimitMs));
    }
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs)) << "never went";
    window = nullptr;
    const devsim::KeyFields f = devsim::ReadKeyFields(*FieldKey());
    if (c.limitPasses) {
        EXPECT_EQ(f.credit, 1250u) << "a write said not to have been sent was sent";
    } else {
        EXPECT_EQ(f.credit, 300u) << "the write was dropped by the close";
        EXPECT_FALSE(Said(dropped));
        EXPECT_TRUE(Said("The key was written.")) << "its outcome was not said";
    }
    EXPECT_EQ(released.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Closes, KeyWriteCloseTest,
                         ::testing::Values(CloseCase{"ModBusCarriedOut", Reader::ModBus, false},
                                           CloseCase{"LegacyCarriedOut", Reader::Legacy, false},
                                           CloseCase{"ModBusLimitPasses", Reader::ModBus, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run of two configuration keys closed while the first is on the line: its read and write are
// one write, carried out to the end; the second is not asked for any more, and the user hears
// how many of the run were written.
TEST_F(KeyCommandTargetTest, AConfigurationKeyOnTheLineAtTheCloseIsWrittenAndTheRunSaid) {
    StartReader(Reader::Legacy);
    legacy->SetRecord(legacy_cmd::kReadOperator, {0x12, 0x34});
    OpenAndUnlock(*devsim::DemoKey("config"));
    QPointer<CTolvaneNewDialog> open = window;
    Answer([&](const uikit::MessageBoxRequest& r) {
        if (r.text.startsWith("Insert Configuration Key 1")) {
            legacy->ClearExchanges();
        }
        return uikit::IDOK;
    });
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        uikit::CGridCtrl* grid = dialog.Grid(ck::kBlackListGrid);
        for (int row = 1; row <= 11; ++row) {
            grid->SetCheck(row, 1, true);
        }
        dialog.OnGridToggled();
        dialog.CheckBox(ck::kOperatorCode)->click();
        EXPECT_EQ(dialog.RequiredKeys(), 2);
        dialog.accept();
    });
    page->Button(kWrite)->click();
    // The run reads the key in the field: the close comes as that read is under way.
    const auto readsBank = [&] {
        const std::vector<std::uint8_t> commands = legacy->Commands();
        return Said("Insert Configuration Key 1") &&
               std::find(commands.begin(), commands.end(), legacy_cmd::kReadBank) != commands.end();
    };
    ASSERT_TRUE(WaitFor(readsBank, kPagesReadLimitMs));
    window->CancelButton()->click();
    ASSERT_TRUE(window->IsClosing());
    ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs)) << "never went";
    window = nullptr;
    const devsim::TransponderKey key = *legacy->Key();
    EXPECT_EQ(key[3][0], 0x3D) << "the first key was not written";
    EXPECT_EQ(devsim::ReadKeyFields(key).operatorCode, 1);
    EXPECT_FALSE(Said("Insert Configuration Key 2")) << "a closing window asked for a key";
    EXPECT_TRUE(Said("Configuration Key generation cancelled: 1 of 2 keys written."));
}

// A run chosen while the reader is busy, the window closed before the run had it: nobody is
// there to put keys in, so none is asked for; the run says that none was written.
TEST_F(KeyCommandTargetTest, AConfigurationRunWaitingForTheReaderAtTheCloseSaysNoneWasWritten) {
    StartReader(Reader::Legacy);
    OpenAndUnlock(*devsim::DemoKey("config"));
    const devsim::TransponderKey before = *legacy->Key();
    QPointer<CTolvaneNewDialog> open = window;
    Answer(nullptr);
    bool chosen = false;
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        dialog.CheckBox(ck::kOperatorCode)->click();
        EXPECT_TRUE(WaitFor([&] { return window->BusToken().TryTake(); }));
        dialog.accept();
        chosen = true;
    });
    page->Button(kWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return chosen; }));
    window->CancelButton()->click();
    ASSERT_TRUE(window->IsClosing());
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs)) << "never went";
    window = nullptr;
    EXPECT_FALSE(Said("Insert Configuration Key")) << "a closing window asked for a key";
    EXPECT_TRUE(Said("Configuration Key generation cancelled: 0 of 1 keys written."));
    EXPECT_TRUE(legacy->Key() == before);
}

} // namespace
} // namespace window_test
