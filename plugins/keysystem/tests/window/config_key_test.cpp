// Configuration keys through a real key-system window and the legacy reader simulator,
// offscreen: a configuration key shown on the key page, "Write on Key!", the warning, the
// selection dialog (its counts are the builder's; a grid click counts only inside the check
// box), then the keys asked for one after the other ("1 / 2", "2 / 2") and written into the
// simulator's field; Cancel, a key that cannot be read and a failed write end the run with
// their messages.
#include "window_fixture.h"

#include "key_codes.h"

#include "keysystem_keys/transponder_key.h"
#include "model/ConfigKeyBuilder.h"
#include "model/KeySystemTextIds.h"
#include "ui/ConfigKeyDialog.h"
#include "ui/KeyPage.h"
#include "uikit/grid_ctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace window_test {
namespace {

using tolvane::CTLNKeyTabDialog;
using tolvane::CTLNKeyTabDialog_ConfigurationKeyDialog;
using namespace tolvane::key_page;
namespace ck = tolvane::config_key;

// Fixture for the legacy-reader runs. The constructor prepares the simulator before any window
// opens, OpenAndUnlock brings the key page to a state where Write is enabled, Answer installs the
// message-box hook that records every text in order, and WaitForRunEnd decides that a run has
// finished.
class ConfigKeyTest : public WindowTest {
protected:
    ConfigKeyTest() {
        SeedLegacyReader(legacy);
        // The operator record's two bytes are what the run later copies onto the key: 0x12 and
        // 0x34 reappear in bank 3 of the second key in the first test.
        legacy.SetRecord(legacy_cmd::kReadOperator, {0x12, 0x34});
        legacy.InsertKey(*devsim::DemoKey("config"));
    }
    // Puts back the hook that was in place before Answer, so that no later test is answered by a
    // lambda that captures this fixture.
    ~ConfigKeyTest() override { uikit::SetMessageBoxHook(previous_); }

    // Write becomes usable only once the poll cycle shows the key (serial 40003) with the operator
    // edit enabled. The codes typed by TypeKeyCodes come after that, and only then is Write
    // checked as enabled.
    void OpenAndUnlock() {
        window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitForPagesShown(window));
        page = dynamic_cast<CTLNKeyTabDialog*>(window->KeyPage());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            return window->Poll().keyPresent && page->Edit(kSerial)->text() == "40003" &&
                   page->Edit(kOperator)->isEnabled();
        }));
        EXPECT_EQ(page->PrivilegeCombo()->currentText(), "Configuration Key Executive");
        EXPECT_FALSE(page->PrivilegeCombo()->isEnabled());
        EXPECT_FALSE(page->Edit(kCredit)->isEnabled());
        ASSERT_TRUE(TypeKeyCodes(page));
        ASSERT_TRUE(page->Button(kWrite)->isEnabled());
    }

    // Answers every box: the key prompts through `onPrompt` (its answer), the others with OK.
    void Answer(std::function<int(const QString&)> onPrompt) {
        // Every text is pushed before it is answered, so `texts` keeps the whole order of boxes.
        // Only the key prompts go to `onPrompt`; the warning and the closing message get IDOK. The
        // hook that was replaced is kept in previous_.
        previous_ = uikit::SetMessageBoxHook([this, onPrompt](const uikit::MessageBoxRequest& r) {
            texts.push_back(r.text);
            if (r.text.startsWith("Insert Configuration Key")) {
                return onPrompt(r.text);
            }
            return uikit::IDOK;
        });
    }

    // Chooses black-list rows 1 to 11 and "Operator Code" in the dialog (two legacy keys).
    void ChooseTwoKeys(CTLNKeyTabDialog_ConfigurationKeyDialog& dialog) {
        // Rows are checked through SetCheck rather than clicks, so OnGridToggled is called
        // afterwards to recount. The dialog then shows 69 bytes, 6 blocks and 2 keys.
        uikit::CGridCtrl* grid = dialog.Grid(ck::kBlackListGrid);
        for (int row = 1; row <= 11; ++row) {
            grid->SetCheck(row, 1, true);
        }
        dialog.OnGridToggled();
        dialog.CheckBox(ck::kOperatorCode)->click();
    }

    // A run ends with its own message: neither the opening warning (the command may still be
    // waiting for the bus) nor a request to insert a key.
    bool WaitForRunEnd() {
        // The run is over only when all four hold: the status label is empty, no command is
        // running, at least one box was shown, and the last box is neither a prompt nor the
        // opening warning. The limit is 30 s.
        return WaitFor(
            [&] {
                return page->StatusLabel()->text().isEmpty() && !window->CommandRunning() &&
                       !texts.empty() && !texts.back().startsWith("Insert") &&
                       !texts.back().startsWith("WARNING");
            },
            30000);
    }

    // Members are built before the constructor body runs, so `legacy` already exists when it is
    // seeded. `ports` comes from the WindowTest base.
    devsim::LegacyReaderSim legacy{ports, "COM1"};
    CTolvaneNewDialog* window = nullptr;
    CTLNKeyTabDialog* page = nullptr;
    std::vector<QString> texts;
    uikit::MessageBoxHook previous_;
};

// The Write flow runs as warning, selection dialog, prompt 1 / 2, prompt 2 / 2, and end message.
// Each of the two keys is checked against what the simulator's field holds.
TEST_F(ConfigKeyTest, TwoKeysAreAskedForAndWrittenInTurn) {
    OpenAndUnlock();
    std::optional<devsim::TransponderKey> first;
    Answer([&](const QString& prompt) {
        // When key 2 is asked for, key 1 has already been written. The field's key is saved as
        // `first`, and a fresh demo key takes its place, so that key 2 does not write over key 1's
        // banks.
        if (prompt.endsWith("2 / 2")) {
            first = legacy.Key(); // key 1 as written; key 2 goes onto a fresh key
            legacy.InsertKey(*devsim::DemoKey("config"));
        }
        return uikit::IDOK;
    });
    int shownKeys = -1;
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select information to save on Configuration Key(s)");
        ChooseTwoKeys(dialog);
        // The count is only stored inside the callback; it is compared once the run has ended.
        shownKeys = dialog.RequiredKeys();
        EXPECT_EQ(dialog.Pane(2)->text(), "Required Keys: 2");
        EXPECT_EQ(dialog.Pane(0)->text(), "Required Bytes: 69");
        EXPECT_EQ(dialog.Pane(1)->text(), "Required Blocks: 6");
        uikit::test::SaveScreenshot(&dialog, "config_key_dialog");
        dialog.accept();
    });
    page->Button(kWrite)->click();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(shownKeys, 2);
    // The first box is the warning, matched on its first 40 characters; every later box is
    // compared exactly.
    EXPECT_EQ(texts.front().left(40), QString("WARNING: the configuration of the CURREN"));
    const std::vector<QString> expected{"Insert Configuration Key 1 / 2",
                                        "Insert Configuration Key 2 / 2",
                                        "Configuration Key generation terminated correctly."};
    EXPECT_EQ(std::vector<QString>(texts.begin() + 1, texts.end()), expected);

    ASSERT_TRUE(first.has_value());
    const devsim::KeyFields header = devsim::ReadKeyFields(*first);
    EXPECT_EQ(header.type, 0xFF);
    EXPECT_EQ(header.serial, 40003u);
    EXPECT_EQ(header.operatorCode, 1);
    EXPECT_EQ(header.locationCode, 2);
    EXPECT_EQ(header.machineCode, 3);
    EXPECT_EQ((*first)[3][0], 0x3D); // black-list record of row 1
    EXPECT_EQ((*first)[7][6], 0x3D); // row 10 ends key 1
    EXPECT_EQ((*first)[7][7], 9);
    const devsim::TransponderKey second = *legacy.Key();
    // Key 2 begins with the black-list record that did not fit on key 1 (row 11). The operator
    // record follows, carrying the seeded bytes 0x12 0x34, and the rest of the bank is filled with
    // 0xFF.
    const devsim::KeyBank expectedBank3{0x3D, 10,   0,    0,    0,    0,    0x0C, 0x12,
                                        0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(second[3], expectedBank3);
}

// Three runs are made on one window. Before each new run the test waits for Write to be enabled
// again and clears the recorded texts.
TEST_F(ConfigKeyTest, CancelAnUnreadableKeyAndAFailedWriteEndTheRunAndSaySo) {
    OpenAndUnlock();
    // Cancel at the first key: nothing written, and no claim that all went well.
    Answer([](const QString&) { return uikit::IDCANCEL; });
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        ChooseTwoKeys(dialog);
        dialog.accept();
    });
    const devsim::TransponderKey before = *legacy.Key();
    page->Button(kWrite)->click();
    ASSERT_TRUE(WaitForRunEnd());
    // Cancelling at the first prompt reports 0 of 2 keys written, and the key still equals the
    // copy taken before the click.
    EXPECT_EQ(texts.back(), "Configuration Key generation cancelled: 0 of 2 keys written.");
    EXPECT_EQ(*legacy.Key(), before);

    // The key taken out of the field when asked for: the read fails.
    ASSERT_TRUE(WaitFor([&] { return page->Button(kWrite)->isEnabled(); }));
    texts.clear();
    // The original hook is restored first, so that Answer stores it again as previous_ instead of
    // the lambda it is about to replace.
    uikit::SetMessageBoxHook(previous_);
    Answer([&](const QString&) {
        // The key is removed while the prompt is being answered, so the read that follows the
        // prompt finds no key in the field.
        legacy.RemoveKey();
        return uikit::IDOK;
    });
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        dialog.CheckBox(ck::kOperatorCode)->click();
        dialog.accept();
    });
    page->Button(kWrite)->click();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(texts.back(), "Error reading key, aborting.");

    // A reader that takes no half-bank write: the write fails, no success is claimed. The key
    // comes back into the field: the same key, still unlocked.
    legacy.InsertKey(*devsim::DemoKey("config"));
    ASSERT_TRUE(WaitFor([&] { return page->Button(kWrite)->isEnabled(); }));
    texts.clear();
    uikit::SetMessageBoxHook(previous_);
    Answer([](const QString&) { return uikit::IDOK; });
    // Only the half-bank write goes silent, and it does so on every attempt. The other commands
    // still answer, so the run gets as far as the write.
    legacy.InjectFault(devsim::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                       legacy_cmd::kWriteHalfBank);
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        dialog.CheckBox(ck::kOperatorCode)->click();
        dialog.accept();
    });
    page->Button(kWrite)->click();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(texts.back(), "Error writing configuration key, aborting.");
    legacy.ClearFaults();
}

// The dialog is built straight from a description of a ModBus reader with 50 price lines and a
// 100-entry black list. No window or simulator is involved.
TEST_F(ConfigKeyTest, GridClickCountsOnlyInsideTheCheckBoxAndTooManyKeysAreRefused) {
    tolvane::ConfigKeyReader reader;
    reader.deviceKind = tolvane::kDeviceModBus;
    reader.priceLines = 50;
    reader.blackListSize = 100;
    reader.decimals = 2;
    tolvane::CModeValues mode;
    tolvane::CPriceValues price;
    tolvane::CValidatorValues validators;
    std::vector<std::uint32_t> blackList;
    tolvane::ConfigKeySources sources;
    sources.mode = &mode;
    sources.price = &price;
    sources.validators = &validators;
    sources.blackList = &blackList;
    sources.pricePageLines = 50;
    CTLNKeyTabDialog_ConfigurationKeyDialog dialog(host.get(), reader, sources);
    dialog.show();
    uikit::CGridCtrl* grid = dialog.Grid(ck::kCashGrid);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect cell = grid->GetCellRect(1, 1);
    const QRect box = grid->GetCheckBoxRect(1, 1);
    ASSERT_FALSE(box.isEmpty());
    // The click point is the cell's right edge, or its left edge if the check box covers the right
    // one. The assertion proves the point is outside the box.
    QPoint outside(cell.right() - 1, cell.center().y());
    if (box.contains(outside)) {
        outside = QPoint(cell.left() + 1, cell.center().y());
    }
    ASSERT_FALSE(box.contains(outside));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, outside);
    EXPECT_FALSE(grid->GetCheck(1, 1));
    // A click outside the box leaves the row unchecked with 0 bytes. A click in the box checks the
    // row: 4 bytes, 1 key.
    EXPECT_EQ(dialog.RequiredBytes(), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(grid->GetCheck(1, 1));
    EXPECT_EQ(dialog.RequiredBytes(), 4);
    EXPECT_EQ(dialog.Pane(0)->text(), "Required Bytes: 4");
    EXPECT_EQ(dialog.Pane(2)->text(), "Required Keys: 1");

    // Everything a 50-line ModBus reader offers: more keys than one run writes.
    for (int id : ck::kCheckBoxes) {
        if (dialog.CheckBox(id)->isEnabled() && !dialog.CheckBox(id)->isChecked()) {
            dialog.CheckBox(id)->click();
        }
    }
    for (int gridId : ck::kGrids) {
        uikit::CGridCtrl* g = dialog.Grid(gridId);
        // Rows are counted from 1, as with every SetCheck in this file.
        for (int r = 1; r < g->GetRowCount(); ++r) {
            g->SetCheck(r, 1, true);
        }
    }
    dialog.OnGridToggled();
    // The selection has to need more keys than kMaxKeys for the refusal on accept to be exercised.
    EXPECT_GT(dialog.RequiredKeys(), tolvane::CConfigKeyData::kMaxKeys);
    boxes.Clear();
    dialog.accept();
    // Accepting shows exactly one box, which names the required count, and the dialog stays
    // visible. The reject call that follows is what closes it.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].startsWith(
        QString("The selection needs %1 keys").arg(dialog.RequiredKeys())));
    EXPECT_TRUE(dialog.isVisible()); // still open for a smaller choice
    dialog.reject();
}

// The ModBus fixture needs no constructor; each test seeds `modbus` itself. The destructor puts
// back the hook saved in previous_.
class ModBusConfigKeyTest : public WindowTest {
protected:
    ~ModBusConfigKeyTest() override { uikit::SetMessageBoxHook(previous_); }
    devsim::ModbusReaderSim modbus{ports, "COM1"};
    uikit::MessageBoxHook previous_;
};

TEST_F(ModBusConfigKeyTest, OneKeyCarriesItsRecordsFromBankFive) {
    SeedModBusReader(modbus);
    modbus.SetRegister(reader_map::kOperatorCode, 0x2468);
    devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("config"));
    // The demo key's type is changed to 0xF3, which the key page shows as "Configuration Key MDB
    // new".
    fields.type = 0xF3;
    modbus.PlaceKey(devsim::MakeKey(fields));
    CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPagesShown(window));
    auto* page = dynamic_cast<CTLNKeyTabDialog*>(window->KeyPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        return window->Poll().keyPresent && page->Edit(kSerial)->text() == "40003" &&
               page->Edit(kOperator)->isEnabled();
    }));
    EXPECT_EQ(page->PrivilegeCombo()->currentText(), "Configuration Key MDB new");
    ASSERT_TRUE(TypeKeyCodes(page));
    std::vector<QString> texts;
    previous_ = uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
        texts.push_back(r.text);
        return uikit::IDOK;
    });
    WhenDialogShows<CTLNKeyTabDialog_ConfigurationKeyDialog>([&](auto& dialog) {
        dialog.CheckBox(ck::kOperatorCode)->click();
        // With only Operator Code chosen, the selection fits on one key.
        EXPECT_EQ(dialog.RequiredKeys(), 1);
        dialog.accept();
    });
    page->Button(kWrite)->click();
    // The wait ends only on the success text itself, within 20 s; an error box would run to the
    // limit.
    ASSERT_TRUE(WaitFor(
        [&] {
            return !texts.empty() &&
                   texts.back() == "Configuration Key generation terminated correctly.";
        },
        20000));
    const devsim::TransponderKey key = *modbus.Key();
    const devsim::KeyFields header = devsim::ReadKeyFields(key);
    EXPECT_EQ(header.type, 0xF3);
    EXPECT_EQ(header.serial, 40003u);
    EXPECT_EQ(header.operatorCode, 1);
    EXPECT_EQ(header.machineCode, 3);
    // On this key bank 3 holds only bytes 8–11 as 0xFF, and bank 4 is all zero. The records start
    // in bank 5: the operator register 0x2468 appears there as 0x24 0x68 after the record's first
    // byte, with 0xFF filling the rest.
    devsim::KeyBank bank3{};
    std::fill(bank3.begin() + 8, bank3.begin() + 12, 0xFF);
    EXPECT_EQ(key[3], bank3);
    EXPECT_EQ(key[4], devsim::KeyBank{});
    devsim::KeyBank bank5;
    bank5.fill(0xFF);
    bank5[0] = 0x0C;
    bank5[1] = 0x24;
    bank5[2] = 0x68;
    EXPECT_EQ(key[5], bank5);
}

} // namespace
} // namespace window_test
