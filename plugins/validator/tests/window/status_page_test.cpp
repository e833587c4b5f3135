// The Status page inside the validator window, offscreen, against the validator simulator:
// what a technician sees of the option words on each model, the rules that lock controls, a
// mode change written and read anew, the page's own device buttons, and the parallel key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "model/TuningPageIds.h"
#include "model/ValidatorTextIds.h"
#include "ui/CoinsPage.h"
#include "ui/ParallelKeyDialog.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7TabCtrl.h"
#include "ui/StatusPage.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

constexpr std::uint32_t kOnes = 0xFFFFFFFFu;
using validator_test::WaitFor;

std::vector<std::uint8_t> Be(std::uint32_t w) {
    return {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
}
std::uint32_t FromBe(const std::vector<std::uint8_t>& b) {
    return b.size() == 4 ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                               (std::uint32_t(b[2]) << 8) | b[3]
                         : 0;
}

class StatusWindow : public validator_test::ValidatorWindowTest {
protected:
    StatusWindow() : ValidatorWindowTest({.size = {1200, 860}, .maximized = true}) {}
    CQV7_StatusDialog* Open(const char* preset, std::uint32_t w1, std::uint32_t w2) {
        sim = std::make_unique<devsim::validator::ValidatorSim>(
            ports, "COM3", *devsim::validator::FindValidatorPreset(preset));
        sim->SetField("option", Be(w1));
        sim->SetField("option2", Be(w2));
        OpenWindow();
        return static_cast<CQV7_StatusDialog*>(window->Tabs()->Page(PageSlot::Status));
    }
    template <class W = QWidget> W* Control(CQV7_StatusDialog* page, int id) {
        return qobject_cast<W*>(uikit::FindControl(page, id));
    }
    void WriteAndWaitForReadAgain() {
        const std::size_t reads = sim->Slave().RequestCount(29);
        window->OnWrite();
        ASSERT_TRUE(WaitFor([&] { return sim->Slave().RequestCount(29) > reads; }))
            << "never held: sim->Slave().RequestCount(29) > reads";
        ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
            << "Write never came back enabled";
    }

    std::unique_ptr<devsim::validator::ValidatorSim> sim;
};

TEST_F(StatusWindow, ProfessionalValidatorTurnedToValidatorModeIsWrittenAndReadAgain) {
    CQV7_StatusDialog* page = Open("validator", kOnes, kOnes);
    EXPECT_TRUE(page->ModeButton(kModeCcTalk)->isChecked());
    EXPECT_TRUE(page->Box(StatusBox::InputGate)->isChecked());
    EXPECT_FALSE(page->Box(StatusBox::InputGate)->isEnabled());
    EXPECT_TRUE(page->Box(StatusBox::CosBlock)->isEnabled()); // with "Input Gate" checked
    EXPECT_TRUE(Control<QLineEdit>(page, 7056)->isEnabled()); // polling priority in ccTalk
    EXPECT_FALSE(Control<QRadioButton>(page, 7256)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(page, 7055)->text(), "2");
    EXPECT_EQ(Control<QGroupBox>(page, 7017)->title(), "Communication Status (ccTalk v.1.4.6)");
    EXPECT_EQ(Control<QLineEdit>(page, 7042)->text(), "OK");
    EXPECT_EQ(window->GetDutyCycle(), 3); // "1:1" from the second word
    uikit::test::SaveScreenshot(window, "validator_status_class1");

    page->ModeButton(kModeValidator)->click();
    EXPECT_TRUE(Control<QRadioButton>(page, 7256)->isEnabled());
    EXPECT_TRUE(page->Box(StatusBox::BinaryOutput)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(page, 7056)->isEnabled());
    Control<QRadioButton>(page, 7259)->click(); // Warning
    EXPECT_TRUE(page->Box(StatusBox::ReTrigger)->isEnabled());
    page->Box(StatusBox::ReTrigger)->click();

    WriteAndWaitForReadAgain();
    const std::uint32_t w1 = FromBe(sim->Field("option"));
    EXPECT_EQ((w1 >> 15) & 3u, 2u); // Validator
    EXPECT_EQ((w1 >> 18) & 1u, 0u); // Warning
    EXPECT_EQ((w1 >> 19) & 1u, 0u); // Re-trigger
    EXPECT_EQ((w1 >> 23) & 3u, 3u); // key mode Off, written in Validator mode
    EXPECT_TRUE(page->ModeButton(kModeValidator)->isChecked());
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(StatusWindow, ChangeGiverValidatorShowsItsFixedOptionsLocked) {
    CQV7_StatusDialog* page = Open("validator-kg", kOnes, kOnes);
    EXPECT_FALSE(page->SorterList()->isEnabled());
    EXPECT_FALSE(page->Box(StatusBox::LowInhibit)->isEnabled());
    EXPECT_FALSE(page->ModeButton(kModeValidator)->isEnabled());
    EXPECT_FALSE(Control<QRadioButton>(page, 7028)->isEnabled()); // checksum type
    EXPECT_TRUE(page->Box(StatusBox::HoleCoins)->isEnabled());
    uikit::test::SaveScreenshot(window, "validator_status_class4");
}

// A device that goes silent leaves every control of the page disabled, the ones no model may
// change (address, its button, the cash-sensor time) included, whether it went while the window
// was idle or while it read; once it answers again those stay disabled while the rest return.
TEST_F(StatusWindow, SilentDeviceLeavesNoControlOfThePageEnabled) {
    enum : int { kAddressEdit = 7055, kAddressChange = 7053, kCashTimeEdit = 7057 };
    struct Case {
        const char* name;
        bool duringRead;
    };
    for (const Case& c : {Case{"idle", false}, Case{"during_read", true}}) {
        SCOPED_TRACE(c.name);
        CQV7_StatusDialog* page = Open("validator-kg", kOnes, kOnes);
        ASSERT_TRUE(page->Box(StatusBox::HoleCoins)->isEnabled());
        if (c.duringRead) {
            window->OnRead();
        }
        sim->Unplug();
        ASSERT_TRUE(WaitFor([&] { return window->PaneText(6) == "Ping KO!!"; }))
            << "the ping never showed KO";
        ASSERT_TRUE(WaitFor([&] { return window->DeviceLock().IsFree(); }))
            << "never held: window->DeviceLock().IsFree()";
        QCoreApplication::processEvents();
        uikit::test::SaveScreenshot(window, QStringLiteral("validator_status_silent_") +
                                                QString::fromLatin1(c.name));
        for (QWidget* control : page->findChildren<QWidget*>()) {
            if (qobject_cast<QGroupBox*>(control) == nullptr && uikit::ControlId(control) > 0) {
                EXPECT_FALSE(control->isEnabled()) << uikit::ControlId(control);
            }
        }

        sim->Replug();
        ASSERT_TRUE(WaitFor([&] {
            return window->ButtonEnabled(kIdWrite) && window->PaneText(6) == "Ping OK";
        })) << "never held: window->ButtonEnabled(kIdWrite) && window->PaneText(6) == \"Ping OK\"";
        EXPECT_TRUE(page->Box(StatusBox::HoleCoins)->isEnabled());
        for (int id : {kAddressEdit, kAddressChange, kCashTimeEdit}) {
            EXPECT_FALSE(Control(page, id)->isEnabled()) << id;
        }
        CloseWindow();
        sim.reset();
    }
}

TEST_F(StatusWindow, TVariantInTot22ShowsTot22AloneAndAWriteAsksForARead) {
    CQV7_StatusDialog* page = Open("validator-t", kOnes, kOnes & ~(1u << 1));
    EXPECT_TRUE(page->ModeButton(kModeTot22)->isChecked());
    for (int mode : {kModeCcTalk, kModeValidator, kModeTotalizer, kModeTot20}) {
        EXPECT_FALSE(page->ModeButton(mode)->isChecked()) << mode;
    }
    EXPECT_FALSE(page->ModeButton(kModeCcTalk)->isEnabled());
    EXPECT_EQ(page->ModeButton(kModeTotalizer)->text(), "Timer");
    EXPECT_TRUE(window->UiContext().tot2xMode);
    uikit::test::SaveScreenshot(window, "validator_status_tvariant");

    WriteAndWaitForReadAgain(); // the mode read (ccTalk) differs from the one shown
    EXPECT_EQ(FromBe(sim->Field("option2")) & 6u, 4u);
    EXPECT_TRUE(page->ModeButton(kModeTot22)->isChecked());
}

TEST_F(StatusWindow, SorterListKeepsTheLastPresetApartAndShowsCode2AsSpecialAlberici) {
    CQV7_StatusDialog* page = Open("validator-full", (kOnes & ~(15u << 2)) | (2u << 2), kOnes);
    QComboBox* list = page->SorterList();
    EXPECT_EQ(list->currentText(), "5 Ch. Special  Alberici");
    list->setCurrentIndex(14);
    emit list->activated(14);
    EXPECT_EQ(list->currentIndex(), 12); // refused, back to the remembered entry
    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_EQ(page->Values().sorterIndex, 0);
    EXPECT_EQ(window->UiContext().sorterPreset, 0);
}

TEST_F(StatusWindow, CommsButtonsRunUnderTheLockAndReportAFailure) {
    CQV7_StatusDialog* page = Open("validator", kOnes, kOnes);
    {
        std::lock_guard lock(sim->Slave().Mutex());
        sim->Slave().Model().commsStatus = {3, 2, 1};
    }
    Control<QPushButton>(page, 7025)->click();
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy() && window->DeviceLock().IsFree(); }))
        << "never held: !page->CommandBusy() && window->DeviceLock().IsFree()";
    EXPECT_EQ(Control<QLineEdit>(page, 7020)->text(), "3");
    EXPECT_EQ(Control<QLineEdit>(page, 7024)->text(), "1");

    Control<QPushButton>(page, 7018)->click(); // Reset: cleared, then read again
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy() && window->DeviceLock().IsFree(); }))
        << "never held: !page->CommandBusy() && window->DeviceLock().IsFree()";
    EXPECT_EQ(Control<QLineEdit>(page, 7020)->text(), "0");

    sim->Slave().Script(248, {devsim::cctalk::Reply::Nak(), devsim::cctalk::Reply::Nak(),
                              devsim::cctalk::Reply::Nak(), devsim::cctalk::Reply::Nak()});
    Control<QPushButton>(page, 7041)->click();
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy() && !boxes.Texts().empty(); }))
        << "never held: !page->CommandBusy() && !boxes.Texts().empty()";
    EXPECT_EQ(boxes.Texts().back(), "Error executing Command");
}

// What the validator only reports (the communication counters, the device status, the Coins
// page's credit counter, the Tuning page's channel and coin-ID numbers) looks read-only, on the
// button face as the program's other read-only fields, and is passed over by the focus; the fields
// the user edits stay white.
TEST_F(StatusWindow, DisplayOnlyFieldsLookReadOnlyAndTakeNoFocus) {
    CQV7_StatusDialog* page = Open("validator", kOnes, kOnes);
    auto* coins = static_cast<CQV7_CoinsDialog*>(window->Tabs()->Page(PageSlot::Coins));
    auto* editable = Control<QLineEdit>(page, 7049); // coin-on-string inhibit time
    ASSERT_NE(editable, nullptr);
    const QColor face = page->palette().color(QPalette::Button);
    ASSERT_NE(editable->palette().color(QPalette::Base), face);
    EXPECT_EQ(editable->focusPolicy(), Qt::StrongFocus);
    struct Field {
        QWidget* page;
        int id;
    };
    window->Tabs()->setCurrentIndex(int(PageSlot::Tuning)); // built
    QWidget* tuning = window->Tabs()->Page(PageSlot::Tuning);
    const Field fields[] = {{page, 7020},
                            {page, 7022},
                            {page, 7024},
                            {page, 7042},
                            {coins, 7314},
                            {tuning, tuning_page::kChannel},
                            {tuning, tuning_page::kCoinId}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.id);
        auto* edit = qobject_cast<QLineEdit*>(uikit::FindControl(f.page, f.id));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(edit->palette().color(group, QPalette::Base), face);
        }
    }
    uikit::test::SaveScreenshot(window, "validator_status_display_only");
}

// Numbers typed on the page stay as typed while the user clicks an option or runs one of the
// page's device buttons, also beside a number that is refused (said, and left to correct).
TEST_F(StatusWindow, TypedNumbersStayThroughClicksAndDeviceButtons) {
    CQV7_StatusDialog* page = Open("validator", kOnes, kOnes);
    auto* cosTime = Control<QLineEdit>(page, 7049); // a byte
    auto* alarm = Control<QLineEdit>(page, 7050);   // after it in the page's exchange
    auto commsUpdate = [&] {
        Control<QPushButton>(page, 7025)->click();
        ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy() && window->DeviceLock().IsFree(); }))
            << "never held: !page->CommandBusy() && window->DeviceLock().IsFree()";
    };
    QCheckBox* option = page->Box(StatusBox::CosBlock); // a click with a rule of its own
    ASSERT_TRUE(option->isEnabled());
    cosTime->setText("300");
    alarm->setText("7");
    boxes.Clear();
    option->click();
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Enter an integer between 0 and 255."});
    EXPECT_EQ(cosTime->text(), "300");
    EXPECT_EQ(alarm->text(), "7");
    commsUpdate();
    EXPECT_EQ(cosTime->text(), "300");
    EXPECT_EQ(alarm->text(), "7");

    cosTime->setText("42");
    boxes.Clear();
    option->click();
    commsUpdate();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(cosTime->text(), "42");
    EXPECT_EQ(alarm->text(), "7");
    uikit::test::SaveScreenshot(window, "validator_status_typed_numbers_kept");
}

TEST_F(StatusWindow, ParallelKeyDialogKeepsBitsZeroToFive) {
    CQV7_ParallelKeyDialog dialog;
    dialog.bytes = {0xC1, 0x80, 0x00};
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.Box(0, 0)->isChecked());
        EXPECT_FALSE(dialog.Box(0, 6)->isChecked());
        EXPECT_FALSE(dialog.Box(0, 7)->isChecked());
        EXPECT_FALSE(dialog.Box(1, 7)->isEnabled());
        for (int row = 0; row < 3; ++row) {
            for (int bit = 0; bit < 6; ++bit) {
                dialog.Box(row, bit)->setChecked(true);
            }
        }
        uikit::test::SaveScreenshot(&dialog, "validator_parallel_key");
        static_cast<QPushButton*>(uikit::FindControl(&dialog, 1))->click();
    });
    EXPECT_EQ(dialog.DoModal(), uikit::IDOK);
    EXPECT_EQ(dialog.bytes, (std::array<std::uint8_t, 3>{0x3F, 0x3F, 0x3F}));
}

// Every number field of the page, from the page's own list, typed at its bounds: 0 and the
// largest reach the validator and are shown again by a Read; one past, a negative and a decimal
// (Italian comma too) are refused by Write naming the page and the field, with nothing sent and
// the text left as typed. Fields disabled in one mode are typed in the next.
TEST_F(StatusWindow, EveryNumberFieldAtItsBoundsArrivesOrIsRefused) {
    CQV7_StatusDialog* page = Open("validator", kOnes, kOnes);
    // Where the validator keeps each field, by its edit's control id.
    const std::map<int, std::function<int()>> held = {
        {7049, [&] { return int(sim->Field("fish").at(0)); }},
        {7050, [&] { return int(sim->Field("fish").at(1)); }},
        {7037, [&] { return int(sim->Field("parallel-time").at(0)); }},
        {7056,
         [&] {
             std::lock_guard lock(sim->Slave().Mutex());
             return int(sim->Slave().Model().pollingPriority.at(1));
         }},
        {7322, [&] { return int(sim->Field("enable-coin").at(0)); }},
        {7065, [&] { return int(sim->Field("deck-open-credit").at(0)); }},
    };
    auto writeAndWait = [&] {
        window->OnWrite();
        ASSERT_TRUE(
            WaitFor([&] { return !window->CommandRunning() && window->ButtonEnabled(kIdWrite); }));
    };
    std::set<int> typed;
    // As read (ccTalk mode), then Validator mode with the Warning output.
    for (int phase = 0; phase < 2; ++phase) {
        if (phase == 1) {
            page->ModeButton(kModeValidator)->click();
            Control<QRadioButton>(page, 7259)->click(); // Warning
            writeAndWait();
            ASSERT_TRUE(WaitFor([&] { return page->ModeButton(kModeValidator)->isChecked(); }));
        }
        std::vector<CQV7_StatusDialog::NumberField> fields;
        for (const CQV7_StatusDialog::NumberField& field : page->NumberFields()) {
            const int id = uikit::ControlId(field.edit);
            ASSERT_EQ(held.count(id), 1u) << "no place in the validator for field " << id;
            if (typed.count(id) == 0 && field.edit->isEnabled()) {
                typed.insert(id);
                fields.push_back(field);
            }
        }
        // The bounds, all fields at once: written, then shown again by a Read.
        for (bool largest : {false, true}) {
            SCOPED_TRACE(largest ? "largest" : "0");
            boxes.Clear();
            for (const auto& field : fields) {
                field.edit->setText(QString::number(largest ? field.max : 0));
            }
            writeAndWait();
            EXPECT_TRUE(boxes.Texts().empty());
            for (const auto& field : fields) {
                EXPECT_EQ(held.at(uikit::ControlId(field.edit))(), int(largest ? field.max : 0))
                    << uikit::ControlId(field.edit);
                field.edit->clear();
            }
            window->OnRead();
            EXPECT_TRUE(WaitFor([&] {
                return !window->CommandRunning() &&
                       std::all_of(fields.begin(), fields.end(), [&](const auto& field) {
                           return field.edit->text() == QString::number(largest ? field.max : 0);
                       });
            }));
        }
        // Past the bounds, one field at a time.
        for (const auto& field : fields) {
            const int id = uikit::ControlId(field.edit);
            const int kept = held.at(id)();
            for (const QString& text : {QString::number(field.max + 1), QStringLiteral("-1"),
                                        QStringLiteral("1,5"), QStringLiteral("1.5")}) {
                SCOPED_TRACE(::testing::Message()
                             << "field " << id << " typed " << text.toStdString());
                boxes.Clear();
                const std::size_t writes = sim->Slave().RequestCount(36); // the fish data write
                field.edit->setText(text);
                writeAndWait();
                ASSERT_EQ(boxes.Texts().size(), 1u);
                const QString said = boxes.Texts().front();
                EXPECT_TRUE(said.startsWith("Page Status, ")) << said.toStdString();
                EXPECT_TRUE(said.contains(
                    QStringLiteral("Enter an integer between 0 and %1.").arg(field.max)))
                    << said.toStdString();
                EXPECT_TRUE(said.contains("Nothing was written.")) << said.toStdString();
                EXPECT_EQ(sim->Slave().RequestCount(36), writes);
                EXPECT_EQ(held.at(id)(), kept);
                EXPECT_EQ(field.edit->text(), text);
                field.edit->setText(QString::number(kept));
            }
        }
    }
    // The deck-open credit only where the validator has one.
    EXPECT_GE(typed.size(), page->NumberFields().size() - 1);
}

} // namespace
} // namespace qv4hd
