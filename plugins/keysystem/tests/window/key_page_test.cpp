// The "Transponder Key" page in a real key-system window against both reader simulators,
// offscreen: a key put into the field is shown by the next poll cycle, locked until its three
// codes are typed; "Write on Key!" and "Erase Key!" change the key in the simulator's field
// (a legacy reader erases through its own key initialisation); "Read Key (MDB)" on a legacy
// reader in MDB mode; the refusals and their messages. Screenshots: a locked and an unlocked
// user key, a recharge key.
#include "window_fixture.h"

#include "key_codes.h"

#include "keysystem_keys/transponder_key.h"
#include "model/Config.h"
#include "model/KeyPageModel.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderModels.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/KeyPage.h"
#include "ui/PluginSettings.h"

#include <QComboBox>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <optional>

namespace window_test {
namespace {

using tolvane::CTLNKeyTabDialog;
using namespace tolvane::key_page;

class KeyPageTest : public WindowTest {
protected:
    // Opens a window whose reader has `key` in its field and waits until the page shows it.
    template <class Sim>
    CTLNKeyTabDialog* OpenWithKey(Sim& sim, std::uint8_t kind, const devsim::TransponderKey& key) {
        Place(sim, key);
        window = Open(kind, tolvane::LandedPages());
        if (window == nullptr || !WaitForPagesShown(window)) {
            ADD_FAILURE() << "the window did not show its pages";
            return nullptr;
        }
        page = dynamic_cast<CTLNKeyTabDialog*>(window->KeyPage());
        if (page == nullptr) {
            ADD_FAILURE() << "no key page";
            return nullptr;
        }
        window->PageTab()->setCurrentIndex(0);
        if (!WaitForKeyShown(devsim::ReadKeyFields(key).serial)) {
            ADD_FAILURE() << "the key was not shown";
        }
        boxes.Clear();
        return page;
    }
    static void Place(devsim::ModbusReaderSim& sim, const devsim::TransponderKey& key) {
        sim.PlaceKey(key);
    }
    static void Place(devsim::LegacyReaderSim& sim, const devsim::TransponderKey& key) {
        sim.InsertKey(key);
    }
    bool WaitForKeyShown(std::uint32_t serial) {
        return WaitFor([&] {
            return window->Poll().keyPresent &&
                   page->Edit(kSerial)->text() == QString::number(serial) &&
                   page->Edit(kCredit)->isEnabled() && page->StatusLabel()->text().isEmpty();
        });
    }
    void TypeCode(int id, const QString& text) {
        TypeInto(page->Edit(id), text);
        page->OnCodeLeft(id == kOperator   ? tolvane::KeyCode::Operator
                         : id == kLocation ? tolvane::KeyCode::Location
                                           : tolvane::KeyCode::Machine);
        // The page takes the code with the bus token, once the poll cycle has given it back.
        ASSERT_TRUE(WaitFor([&] { return page->ModelWorkWaiting() == 0; }));
    }
    void Unlock(const char* op = "1", const char* loc = "2", const char* mach = "3") {
        TypeCode(kOperator, op);
        TypeCode(kLocation, loc);
        TypeCode(kMachine, mach);
    }
    // Clicks a page button and waits until its command gave the token back and the next poll
    // cycle showed the key again.
    bool ClickAndReshow(int id, std::uint32_t serial) {
        if (!ClickAndWait(window, page->Button(id))) {
            return false;
        }
        return WaitForKeyShown(serial);
    }

    devsim::ModbusReaderSim modbus{ports, "COM1"};
    CTolvaneNewDialog* window = nullptr;
    CTLNKeyTabDialog* page = nullptr;
};

TEST_F(KeyPageTest, ModBusUserKeyIsLockedUntilItsCodesThenWrittenAndErased) {
    SeedModBusReader(modbus);
    ASSERT_NE(OpenWithKey(modbus, tolvane::kDeviceModBus, *devsim::DemoKey("user")), nullptr);
    EXPECT_EQ(page->Edit(kCredit)->text(), "12.50");
    EXPECT_EQ(page->Edit(kBonus)->text(), "2.00");
    EXPECT_EQ(page->BonusDate()->text(), "3/11/2026");
    EXPECT_EQ(page->PrivilegeCombo()->currentText(), "User Key");
    EXPECT_TRUE(page->PrivilegeCombo()->isEnabled());
    EXPECT_EQ(page->Edit(kOperator)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->Edit(kOperator)->text(), "0");
    EXPECT_FALSE(page->Button(kWrite)->isEnabled());
    EXPECT_FALSE(page->Button(kErase)->isEnabled());
    for (int hidden : {kWriteSerial, kDumpKey, kInitConfigKey, kReadMdb}) {
        EXPECT_TRUE(page->Button(hidden)->isHidden());
        EXPECT_FALSE(page->Button(hidden)->isEnabled());
    }
    uikit::test::SaveScreenshot(window, "key_page_locked");

    // A wrong machine code after the right ones: still locked, all must be typed again.
    Unlock("1", "2", "4");
    EXPECT_FALSE(page->Button(kWrite)->isEnabled());
    EXPECT_EQ(window->OutcomeLabel()->text(), "Wrong code: type the key's three codes again.");
    TypeCode(kMachine, "3");
    EXPECT_FALSE(page->Button(kWrite)->isEnabled());
    Unlock();
    EXPECT_TRUE(page->Button(kWrite)->isEnabled());
    EXPECT_TRUE(page->Button(kErase)->isEnabled());
    EXPECT_EQ(page->Edit(kOperator)->echoMode(), QLineEdit::Normal);
    uikit::test::SaveScreenshot(window, "key_page_unlocked");

    // A credit the key's 16 bits cannot hold is refused; nothing is written.
    page->Edit(kCredit)->setText("700.00");
    page->Button(kWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.Boxes().empty(); }));
    EXPECT_EQ(boxes.Texts().front(), "Enter a number between 0.00 and 655.35.");
    EXPECT_EQ(devsim::ReadKeyFields(*modbus.Key()).credit, 1250u);
    ASSERT_TRUE(WaitFor([&] { return page->Button(kWrite)->isEnabled(); }));

    page->Edit(kCredit)->setText("8.05");
    page->Edit(kBonus)->setText("1");
    ASSERT_TRUE(ClickAndReshow(kWrite, 40001));
    EXPECT_EQ(window->OutcomeLabel()->text(), "The key was written.");
    devsim::KeyFields f = devsim::ReadKeyFields(*modbus.Key());
    EXPECT_EQ(f.credit, 805u);
    EXPECT_EQ(f.bonus, 100u);
    EXPECT_EQ(page->Edit(kCredit)->text(), "8.05");

    // The next write fails: its message says so, and the line of the write before it no longer
    // stands in the status bar as if it told of this one. Only the write fails: the poll cycle's
    // reading of the key goes on, so the key stays present for the write.
    modbus.ForceCommandResult(0x0000, devsim::modbus_reader::Command::WriteBank);
    boxes.Clear();
    page->Edit(kCredit)->setText("9.00");
    ASSERT_TRUE(ClickAndWait(window, page->Button(kWrite)));
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().front().stringId, tolvane::kIdsKeyWriteError);
    EXPECT_TRUE(window->OutcomeLabel()->text().isEmpty())
        << window->OutcomeLabel()->text().toStdString();
    modbus.ForceCommandResult(std::nullopt);
    ASSERT_TRUE(WaitForKeyShown(40001));
    Unlock();

    boxes.Clear();
    boxes.QueueAnswer(uikit::IDOK);
    ASSERT_TRUE(ClickAndReshow(kErase, 40001));
    EXPECT_EQ(boxes.Boxes().front().stringId, tolvane::kIdsKeyEraseWarning);
    EXPECT_EQ(window->OutcomeLabel()->text(), "The key was erased.");
    f = devsim::ReadKeyFields(*modbus.Key());
    EXPECT_EQ(f.type, 0);
    EXPECT_EQ(f.credit, 0u);
    EXPECT_EQ(f.bonus, 0u);
    EXPECT_EQ(f.operatorCode, 0);
    EXPECT_EQ(f.machineCode, 0);
    EXPECT_EQ(f.day, 0);
    EXPECT_EQ(modbus.Key()->at(5), devsim::KeyBank{});
}

// A key whose three codes are 0 (a key as it leaves the factory) is unlocked by moving the focus
// through its code fields as they show it: each field left is judged as it stands.
TEST_F(KeyPageTest, AKeyWithCodesZeroIsUnlockedByLeavingItsCodeFields) {
    SeedModBusReader(modbus);
    devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("user"));
    fields.operatorCode = fields.locationCode = fields.machineCode = 0;
    ASSERT_NE(OpenWithKey(modbus, tolvane::kDeviceModBus, devsim::MakeKey(fields)), nullptr);
    EXPECT_FALSE(page->Button(kWrite)->isEnabled());
    host->activateWindow();
    for (const int id : {kOperator, kLocation, kMachine, kCredit}) {
        QLineEdit* edit = page->Edit(id);
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
    }
    ASSERT_TRUE(WaitFor([&] { return page->Button(kWrite)->isEnabled(); }))
        << window->OutcomeLabel()->text().toStdString();
    EXPECT_TRUE(window->OutcomeLabel()->text().isEmpty());
}

// A key that takes the shown key's place between two poll cycles (no cycle finds the field
// empty) is shown as the new key, and the status line no longer tells the outcome that was the
// other key's: a write's, or a wrong code's.
struct SwapCase {
    const char* name;
    const char* outcome;                       // said for key A before the swap
    std::function<void(KeyPageTest&)> produce; // on the page showing key A
};

void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.name;
}

class KeySwappedInTheFieldTest : public KeyPageTest,
                                 public ::testing::WithParamInterface<SwapCase> {
public:
    // The fixture's protected helpers, for the cases.
    void UnlockWith(const char* op, const char* loc, const char* mach) { Unlock(op, loc, mach); }
    bool Write() { return ClickAndReshow(kWrite, 40001); }
    bool Erase() {
        boxes.QueueAnswer(uikit::IDOK); // the erase warning
        return ClickAndReshow(kErase, 40001);
    }
};

TEST_P(KeySwappedInTheFieldTest, TheNewKeyIsShownAndTheOldOutcomeGoes) {
    SeedModBusReader(modbus);
    ASSERT_NE(OpenWithKey(modbus, tolvane::kDeviceModBus, *devsim::DemoKey("user")), nullptr);
    GetParam().produce(*this);
    ASSERT_EQ(window->OutcomeLabel()->text(), GetParam().outcome);

    modbus.PlaceKey(*devsim::DemoKey("recharge"));
    ASSERT_TRUE(WaitFor([&] {
        return page->Edit(kSerial)->text() == "40002" && page->Edit(kCredit)->isEnabled();
    })) << "still shown: "
        << page->Edit(kSerial)->text().toStdString();
    EXPECT_EQ(page->Edit(kCredit)->text(), "250.00");
    EXPECT_EQ(page->PrivilegeCombo()->currentText(), "Recharge Key");
    EXPECT_TRUE(window->OutcomeLabel()->text().isEmpty())
        << window->OutcomeLabel()->text().toStdString();
    EXPECT_FALSE(page->Button(kWrite)->isEnabled()) << "the new key is locked";
    uikit::test::SaveScreenshot(window, QStringLiteral("key_page_swapped_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, KeySwappedInTheFieldTest,
    ::testing::Values(SwapCase{"AfterWrite", "The key was written.",
                               [](KeyPageTest& t) {
                                   auto& c = static_cast<KeySwappedInTheFieldTest&>(t);
                                   c.UnlockWith("1", "2", "3");
                                   ASSERT_TRUE(c.Write());
                               }},
                      SwapCase{"AfterErase", "The key was erased.",
                               [](KeyPageTest& t) {
                                   auto& c = static_cast<KeySwappedInTheFieldTest&>(t);
                                   c.UnlockWith("1", "2", "3");
                                   ASSERT_TRUE(c.Erase());
                               }},
                      SwapCase{"AfterWrongCode", "Wrong code: type the key's three codes again.",
                               [](KeyPageTest& t) {
                                   static_cast<KeySwappedInTheFieldTest&>(t).UnlockWith("1", "2",
                                                                                        "4");
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A code field the user clicked into and left as the key showed it, or typed into for the key
// shown, is not judged against the key that takes its place: the key read greys the page, and the
// focus leaving the field then says nothing of the new key (both readers).
struct CodeLeftCase {
    const char* name;
    std::uint8_t kind;
    const char* typed; // into Operator Code before the swap (null: only clicked into)
};

void PrintTo(const CodeLeftCase& c, std::ostream* os) {
    *os << c.name;
}

class CodeLeftAtSwapTest : public WindowTest, public ::testing::WithParamInterface<CodeLeftCase> {};

TEST_P(CodeLeftAtSwapTest, IsNotJudgedAgainstTheNextKey) {
    const CodeLeftCase& c = GetParam();
    const bool modbus = tolvane::IsModBus(c.kind);
    std::optional<devsim::ModbusReaderSim> modbusSim;
    std::optional<devsim::LegacyReaderSim> legacySim;
    if (modbus) {
        SeedModBusReader(modbusSim.emplace(ports, "COM1"));
        modbusSim->PlaceKey(*devsim::DemoKey("user"));
    } else {
        SeedLegacyReader(legacySim.emplace(ports, "COM1"));
        legacySim->InsertKey(*devsim::DemoKey("user"));
    }
    CTolvaneNewDialog* window = Open(c.kind, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPagesShown(window));
    auto* page = dynamic_cast<CTLNKeyTabDialog*>(window->KeyPage());
    ASSERT_NE(page, nullptr);
    window->PageTab()->setCurrentIndex(0);
    const auto shown = [&](const char* serial) {
        return window->Poll().keyPresent && page->Edit(kSerial)->text() == serial &&
               page->Edit(kCredit)->isEnabled() && page->StatusLabel()->text().isEmpty();
    };
    ASSERT_TRUE(WaitFor([&] { return shown("40001"); }));

    // The user clicks into Operator Code (and types, for the key shown).
    host->activateWindow();
    QLineEdit* code = page->Edit(kOperator);
    code->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitFor([&] { return code->hasFocus(); }));
    if (c.typed != nullptr) {
        QTest::keyClicks(code, c.typed);
    }
    if (modbus) {
        modbusSim->PlaceKey(*devsim::DemoKey("recharge"));
    } else {
        legacySim->InsertKey(*devsim::DemoKey("recharge"));
    }
    ASSERT_TRUE(WaitFor([&] { return shown("40002"); }));
    ASSERT_TRUE(WaitFor([&] { return page->ModelWorkWaiting() == 0; }));
    EXPECT_TRUE(window->OutcomeLabel()->text().isEmpty())
        << window->OutcomeLabel()->text().toStdString();
    EXPECT_FALSE(page->Button(kWrite)->isEnabled()) << "the new key is locked";
    uikit::test::SaveScreenshot(window, QStringLiteral("key_page_code_left_") + c.name);

    // A code typed for the key shown now is judged as ever.
    TypeInto(code, "9");
    page->OnCodeLeft(tolvane::KeyCode::Operator);
    ASSERT_TRUE(WaitFor([&] { return page->ModelWorkWaiting() == 0; }));
    EXPECT_EQ(window->OutcomeLabel()->text(), "Wrong code: type the key's three codes again.");
}

INSTANTIATE_TEST_SUITE_P(
    Readers, CodeLeftAtSwapTest,
    ::testing::Values(CodeLeftCase{"ModBusClickedInto", tolvane::kDeviceModBus, nullptr},
                      CodeLeftCase{"ModBusTypedForTheKeyShown", tolvane::kDeviceModBus, "1"},
                      CodeLeftCase{"LegacyClickedInto", tolvane::kDeviceLegacy, nullptr},
                      CodeLeftCase{"LegacyTypedForTheKeyShown", tolvane::kDeviceLegacy, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// An erase confirmed while the poll cycle holds the token for a key probe, then the window
// closed before the erase had its turn: the erase reaches the key before the window goes.
TEST_F(KeyPageTest, AnEraseConfirmedBeforeTheCloseReachesTheKeyBeforeTheWindowGoes) {
    SeedModBusReader(modbus);
    ASSERT_NE(OpenWithKey(modbus, tolvane::kDeviceModBus, *devsim::DemoKey("user")), nullptr);
    Unlock();
    QPointer<CTolvaneNewDialog> open = window;
    int warnings = 0;
    // The warning is answered with the token taken meanwhile, as a key probe takes it.
    const uikit::MessageBoxHook recorder =
        uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            if (box.stringId == tolvane::kIdsKeyEraseWarning) {
                ++warnings;
                EXPECT_TRUE(WaitFor([&] { return window->BusToken().TryTake(); }));
            }
            return uikit::IDOK;
        });
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kErase)));
    ASSERT_TRUE(WaitFor([&] { return warnings == 1; }));
    uikit::SetMessageBoxHook(recorder);
    window->CancelButton()->click();
    ASSERT_TRUE(window->IsClosing());
    uikit::test::SaveScreenshot(window, "key_page_erase_waits_at_close");
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs));
    window = nullptr;
    const devsim::KeyFields f = devsim::ReadKeyFields(*modbus.Key());
    EXPECT_EQ(f.credit, 0u) << "the erase was dropped";
    EXPECT_EQ(f.type, 0);
    EXPECT_EQ(released.calls, 1);
}

// The plug-in's "LimitRechargeKey" as the window start reads it, and as the settings dialog
// behind Configuration leaves it.
struct RechargeLimitSettings : tolvane::IPluginSettings {
    bool limit = true;
    bool limitAfterDialog = true;
    tolvane::ProductionSettings Production() const override { return {}; }
    bool Ignore120Prices() const override { return false; }
    bool LimitRechargeKey() const override { return limit; }
    void RunSettingsDialog(QWidget*) override { limit = limitAfterDialog; }
};

struct RechargeCase {
    const char* name;
    bool limitAtStart;
    bool viaSettingsDialog; // Configuration is pressed before the write
    bool limitAfterDialog;
    std::uint32_t written;
};

class RechargeKeyTest : public KeyPageTest, public ::testing::WithParamInterface<RechargeCase> {};

TEST_P(RechargeKeyTest, IsWrittenWithinTheLimitTheSettingsGive) {
    const RechargeCase& c = GetParam();
    RechargeLimitSettings plugin;
    plugin.limit = c.limitAtStart;
    plugin.limitAfterDialog = c.limitAfterDialog;
    openSettings = &plugin;
    SeedModBusReader(modbus);
    ASSERT_NE(OpenWithKey(modbus, tolvane::kDeviceModBus, *devsim::DemoKey("recharge")), nullptr);
    EXPECT_EQ(page->Edit(kCredit)->text(), "250.00");
    EXPECT_TRUE(page->Edit(kBonus)->text().isEmpty());
    EXPECT_FALSE(page->Edit(kBonus)->isEnabled());
    EXPECT_FALSE(page->PrivilegeCombo()->isEnabled());
    EXPECT_EQ(page->PrivilegeCombo()->currentText(), "Recharge Key");
    uikit::test::SaveScreenshot(window, "key_page_recharge");
    auto* model = dynamic_cast<tolvane::CKeyPageModel*>(window->Models().Key());
    ASSERT_NE(model, nullptr);
    if (c.viaSettingsDialog) {
        window->ConfigurationButton()->click();
        ASSERT_TRUE(WaitFor([&] { return model->LimitRechargeKey() == c.limitAfterDialog; }));
    }
    Unlock();
    page->Edit(kCredit)->setText("400.00");
    ASSERT_TRUE(ClickAndReshow(kWrite, 40002));
    EXPECT_EQ(devsim::CreditCopies(*modbus.Key()),
              (std::array<std::uint32_t, 3>{c.written, c.written, c.written}));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RechargeKeyTest,
    ::testing::Values(RechargeCase{"LimitOn", true, false, true, 30000},
                      RechargeCase{"LimitOff", false, false, false, 40000},
                      RechargeCase{"TurnedOffInTheSettingsDialog", true, true, false, 40000},
                      RechargeCase{"TurnedOnInTheSettingsDialog", false, true, true, 30000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyPageTest, UnknownPrivilegeIsRefusedAndThePreviousOneComesBack) {
    SeedModBusReader(modbus);
    ASSERT_NE(OpenWithKey(modbus, tolvane::kDeviceModBus, *devsim::DemoKey("user")), nullptr);
    QComboBox* combo = page->PrivilegeCombo();
    const int unknown = combo->findText("Privilege Unknown");
    ASSERT_GE(unknown, 0);
    combo->setCurrentIndex(unknown);
    page->OnPrivilegeChosen(unknown);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].stringId, tolvane::kIdsKeyPrivilegeRefused);
    EXPECT_EQ(combo->currentText(), "User Key");
}

class LegacyWindowTest : public WindowTest {
protected:
    LegacyWindowTest() { SeedLegacyReader(legacy); }
    // Opens a window on the reader in MDB mode with the user key in its field; its key page, once
    // the pages show (null when missing).
    CTLNKeyTabDialog* OpenMdbReaderWithUserKey() {
        legacy.SetIdentity(tolvane::kLegacyModeMdb, 2, 49, 0x3E6F);
        legacy.InsertKey(*devsim::DemoKey("user"));
        window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
        if (window == nullptr || !WaitForPagesShown(window)) {
            ADD_FAILURE() << "the window did not show its pages";
            return nullptr;
        }
        return dynamic_cast<CTLNKeyTabDialog*>(window->KeyPage());
    }
    CTolvaneNewDialog* window = nullptr;
    devsim::LegacyReaderSim legacy{ports, "COM1"};
};

TEST_F(LegacyWindowTest, LegacyKeyIsWrittenThenErasedThroughKeyInitialisation) {
    devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("user"));
    fields.type = 0xF4; // a type this reader does not know
    legacy.InsertKey(devsim::MakeKey(fields));
    CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPagesShown(window));
    auto* page = dynamic_cast<CTLNKeyTabDialog*>(window->KeyPage());
    ASSERT_NE(page, nullptr);
    const auto shown = [&] {
        return window->Poll().keyPresent && page->Edit(kSerial)->text() == "40001" &&
               page->Edit(kCredit)->isEnabled() && page->StatusLabel()->text().isEmpty();
    };
    ASSERT_TRUE(WaitFor(shown));
    EXPECT_EQ(page->PrivilegeCombo()->currentText(), "User Key");
    EXPECT_TRUE(std::any_of(boxes.Boxes().begin(), boxes.Boxes().end(), [](const auto& b) {
        return b.stringId == tolvane::kIdsKeyMeaningless;
    }));
    boxes.Clear();
    ASSERT_TRUE(TypeKeyCodes(page));
    ASSERT_TRUE(page->Button(kWrite)->isEnabled());
    page->Edit(kCredit)->setText("3.00");
    ASSERT_TRUE(ClickAndWait(window, page->Button(kWrite)));
    ASSERT_TRUE(WaitFor(shown));
    EXPECT_EQ(boxes.Boxes().at(0).stringId, tolvane::kIdsKeyRestoringMeaningless);
    EXPECT_EQ(devsim::ReadKeyFields(*legacy.Key()).type, 0xF4);
    EXPECT_EQ(devsim::ReadKeyFields(*legacy.Key()).credit, 300u);

    boxes.Clear();
    ASSERT_TRUE(ClickAndWait(window, page->Button(kErase)));
    ASSERT_TRUE(legacy.LastKeyInitialisation().has_value());
    EXPECT_EQ(legacy.LastKeyInitialisation()->keyType, 0xF4);
    EXPECT_EQ(legacy.LastKeyInitialisation()->value, 40001u);
    // The erase warning, then (the key keeps its meaningless type) the restoring notice.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].stringId, tolvane::kIdsKeyEraseWarning);
    EXPECT_EQ(boxes.Boxes()[1].stringId, tolvane::kIdsKeyRestoringMeaningless);
}

TEST_F(LegacyWindowTest, MdbReaderReadsTheKeyOnlyOnRequest) {
    CTLNKeyTabDialog* page = OpenMdbReaderWithUserKey();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return page->Button(kReadMdb)->isEnabled(); }));
    EXPECT_FALSE(page->Button(kReadMdb)->isHidden());
    EXPECT_TRUE(page->Edit(kSerial)->text().isEmpty()); // not probed by the poll cycle
    ASSERT_TRUE(ClickAndWait(window, page->Button(kReadMdb)));
    EXPECT_EQ(page->Edit(kSerial)->text(), "40001");
    EXPECT_EQ(page->Edit(kCredit)->text(), "12.50");
    EXPECT_TRUE(window->Poll().keyPresent);
}

// "Read Key (MDB)" shows the key now in the field as the poll does elsewhere: the outcome line
// keeps what it said of the same key read again, and drops what it said of another key.
TEST_F(LegacyWindowTest, AnMdbKeyReadDropsTheOutcomeOfTheKeyShownBefore) {
    CTLNKeyTabDialog* page = OpenMdbReaderWithUserKey();
    ASSERT_NE(page, nullptr);
    window->PageTab()->setCurrentIndex(0);
    ASSERT_TRUE(ClickAndWait(window, page->Button(kReadMdb)));
    ASSERT_EQ(page->Edit(kSerial)->text(), "40001");
    const QString wrong = QStringLiteral("Wrong code: type the key's three codes again.");
    TypeInto(page->Edit(kOperator), "9");
    page->OnCodeLeft(tolvane::KeyCode::Operator);
    ASSERT_TRUE(WaitFor([&] { return page->ModelWorkWaiting() == 0; }));
    ASSERT_EQ(window->OutcomeLabel()->text(), wrong);

    ASSERT_TRUE(ClickAndWait(window, page->Button(kReadMdb)));
    EXPECT_EQ(window->OutcomeLabel()->text(), wrong) << "the same key";

    legacy.InsertKey(*devsim::DemoKey("recharge"));
    ASSERT_TRUE(ClickAndWait(window, page->Button(kReadMdb)));
    ASSERT_EQ(page->Edit(kSerial)->text(), "40002");
    EXPECT_TRUE(window->OutcomeLabel()->text().isEmpty())
        << window->OutcomeLabel()->text().toStdString();
    uikit::test::SaveScreenshot(window, "key_page_mdb_read_other_key");
}

} // namespace
} // namespace window_test
