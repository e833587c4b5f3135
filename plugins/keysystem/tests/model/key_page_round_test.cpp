// The transponder-key page's values against both reader simulators, through "Write on Key!" as
// the page runs it: a write with nothing typed leaves the key as it was, bytes the program did
// not make included; each text field typed at its bounds (as the model states them) is held by
// the key and shown again after a re-read, or refused where it is typed with the range message.
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "model/KeyCommands.h"
#include "model/KeyPageModel.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"

#include <platform/decimal_text.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace tolvane;

const KeyDate kDay{2031, 3, 15};
constexpr unsigned kDecimals = 2;

void Place(devsim::LegacyReaderSim& sim, const devsim::TransponderKey& key) {
    sim.InsertKey(key);
}
void Place(devsim::ModbusReaderSim& sim, const devsim::TransponderKey& key) {
    sim.PlaceKey(key);
}

// The bytes of `got` other than `want`, as "bank.byte want->got" (wire order).
std::string Differences(const devsim::TransponderKey& got, const devsim::TransponderKey& want) {
    std::string out;
    for (std::size_t bank = 0; bank < got.size(); ++bank) {
        for (std::size_t i = 0; i < got[bank].size(); ++i) {
            if (got[bank][i] != want[bank][i]) {
                out += std::to_string(bank) + "." + std::to_string(i) + " " +
                       std::to_string(want[bank][i]) + "->" + std::to_string(got[bank][i]) + " ";
            }
        }
    }
    return out;
}

// The page's text fields, each with the edit it fills.
struct TextField {
    const char* name;
    std::string KeyEdits::*text;
};
const TextField kTextFields[] = {
    {"operator code", &KeyEdits::operatorText},
    {"location code", &KeyEdits::locationText},
    {"machine code", &KeyEdits::machineText},
    {"credit", &KeyEdits::creditText},
    {"bonus", &KeyEdits::bonusText},
};

template <class Fixture> class KeyPageRound : public Fixture {
protected:
    static constexpr bool kLegacy = std::is_same_v<Fixture, legacy_test::LegacyReaderTest>;

    void SetUp() override {
        Fixture::SetUp();
        if constexpr (kLegacy) {
            this->manager.SetHalfBankPause(0); // a simulated reader stores a half at once
        }
    }

    // The key read and shown as the page shows it, unlocked with its own codes.
    void ReadAndShow(const std::vector<std::string>& currencies) {
        key = std::make_unique<CKeyPageModel>();
        ReaderContext context;
        context.deviceKind = kLegacy ? kDeviceLegacy : kDeviceModBus;
        context.currencyDecimals = kDecimals;
        key->SetReader(context);
        key->SetCurrencyNames(currencies);
        ASSERT_TRUE(ReadKeyOnRequest(this->manager, *key));
        shown = key->ShowKey();
        key->EnterCode(KeyCode::Operator, std::to_string(shown.operatorCode));
        key->EnterCode(KeyCode::Location, std::to_string(shown.locationCode));
        ASSERT_TRUE(key->EnterCode(KeyCode::Machine, std::to_string(shown.machineCode)));
    }

    // What the page hands over when nothing was typed: what it shows.
    KeyEdits AsShown() const {
        KeyEdits e;
        e.operatorText = std::to_string(shown.operatorCode);
        e.locationText = std::to_string(shown.locationCode);
        e.machineText = std::to_string(shown.machineCode);
        e.currencyIndex = shown.currencyIndex;
        e.privilege = shown.privilege;
        e.creditText = platform::FormatScaledDecimal(shown.credit, kDecimals);
        e.bonusText = shown.bonus ? platform::FormatScaledDecimal(*shown.bonus, kDecimals) : "0";
        return e;
    }

    KeyCommandResult Write(const KeyEdits& edits) {
        KeyOrder order;
        order.command = KeyCommand::Write;
        order.edits = edits;
        order.serial = shown.serial;
        return RunKeyCommand(this->manager, *key, order, kDay);
    }

    std::unique_ptr<CKeyPageModel> key;
    KeyShown shown;
};

using Readers = ::testing::Types<legacy_test::LegacyReaderTest, modbus_test::ModbusReaderTest>;
TYPED_TEST_SUITE(KeyPageRound, Readers);

// A user key with bytes in every place the page has no field for, its codes at their largest,
// and a currency number beyond the list (or no list at all): a write with nothing typed leaves
// it byte for byte as it was.
TYPED_TEST(KeyPageRound, AWriteWithNothingTypedLeavesTheKeyAsItWas) {
    devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("user"));
    fields.operatorCode = 0xFFFF;
    fields.locationCode = 0xFFFF;
    fields.machineCode = 0xFF;
    fields.currency = 7;
    fields.credit = 0xFFFF;
    fields.bonus = 1;
    devsim::TransponderKey odd = devsim::MakeKey(fields);
    // Bytes no field of the page covers: between the serial and the type, after the currency,
    // the credit's unused room, the bonus date's neighbours and the end of bank 4, banks 5-7.
    const devsim::TransponderKey clean = odd;
    for (std::size_t bank = 2; bank < odd.size(); ++bank) {
        for (std::size_t i = 0; i < odd[bank].size(); ++i) {
            devsim::KeyFields probe = fields;
            probe.serial ^= 0xFFFFFFFFu;
            probe.operatorCode ^= 0xFFFF;
            probe.locationCode ^= 0xFFFF;
            probe.machineCode ^= 0xFF;
            probe.currency ^= 0xFF;
            probe.credit ^= 0xFFFF;
            probe.bonus ^= 0xFFFF;
            probe.day ^= 0xFF;
            probe.month ^= 0xFF;
            probe.year ^= 0xFF;
            probe.week ^= 0xFF;
            probe.type = 0x5A;
            if (devsim::MakeKey(probe)[bank][i] == clean[bank][i]) {
                odd[bank][i] = static_cast<std::uint8_t>(0x81 + bank * 16 + i);
            }
        }
    }
    ASSERT_NE(odd, clean);
    for (const bool list : {true, false}) {
        SCOPED_TRACE(list ? "currency beyond the list" : "no currency list");
        Place(this->sim, odd);
        this->ReadAndShow(list ? std::vector<std::string>{"EUR", "USD"}
                               : std::vector<std::string>{});
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const KeyCommandResult result = this->Write(this->AsShown());
        EXPECT_TRUE(result.ok) << "text " << result.textId;
        EXPECT_EQ(Differences(*this->sim.Key(), odd), "");
    }
}

// A recharge key whose credit lies above the "LimitRechargeKey" cap (a key charged elsewhere, or
// with the setting off), around it, and at the largest a recharge key holds: a write with
// nothing typed keeps its credit on the key, the setting on and off. The cap is for a credit
// typed; a credit typed above it is still written as the cap.
TYPED_TEST(KeyPageRound, ARechargeKeysCreditLeftAsShownStaysWhateverTheCap) {
    for (const std::uint32_t credit : {30000u, 30001u, 50000u, 0xFFFFFFFFu}) {
        for (const bool limit : {true, false}) {
            SCOPED_TRACE("credit " + std::to_string(credit) + (limit ? ", cap on" : ", cap off"));
            devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("recharge"));
            fields.credit = credit;
            Place(this->sim, devsim::MakeKey(fields));
            this->ReadAndShow({"EUR", "USD"});
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            this->key->SetLimitRechargeKey(limit);
            const KeyCommandResult result = this->Write(this->AsShown());
            EXPECT_TRUE(result.ok) << "text " << result.textId;
            EXPECT_EQ(devsim::CreditCopies(*this->sim.Key()),
                      (std::array<std::uint32_t, 3>{credit, credit, credit}));
        }
    }
    // Typed above the cap, with the cap on: written as the cap.
    Place(this->sim, *devsim::DemoKey("recharge"));
    this->ReadAndShow({"EUR", "USD"});
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    KeyEdits typed = this->AsShown();
    typed.creditText = "400.00";
    EXPECT_TRUE(this->Write(typed).ok);
    EXPECT_EQ(devsim::CreditCopies(*this->sim.Key()),
              (std::array<std::uint32_t, 3>{30000u, 30000u, 30000u}));
}

// Each text field at 0, at the largest the model takes (the bound of its own range message), one
// unit past it, a value between two units (rounded half away from zero to key units) and with the
// Italian decimal comma: what the model takes reaches the key and reads back as typed; what it
// refuses, it refuses with the range message, and nothing is written.
TYPED_TEST(KeyPageRound, EachFieldAtItsBoundsArrivesOrIsRefusedWhereTyped) {
    const devsim::TransponderKey user = *devsim::DemoKey("user");
    for (const TextField& field : kTextFields) {
        // The field's largest value, from the model's own refusal of one far too large.
        Place(this->sim, user);
        this->ReadAndShow({"EUR", "USD"});
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        KeyEdits huge = this->AsShown();
        huge.*field.text = "99999999999";
        const KeyBuildResult refused = this->key->CheckKeyEdits(huge);
        ASSERT_FALSE(refused.ok) << field.name;
        ASSERT_TRUE(refused.refusal.has_value());
        const std::string largest = refused.refusal->maximum;
        const bool amount = largest.find('.') != std::string::npos;
        const auto units = platform::ParseScaledDecimal(
            largest, amount ? kDecimals : 0, platform::DecimalRounding::HalfAwayFromZero);
        ASSERT_TRUE(units.has_value()) << largest;
        const std::string past = platform::FormatScaledDecimal(*units + 1, amount ? kDecimals : 0);
        struct Typed {
            std::string text;
            std::optional<std::string> readBack; // none: refused where typed
        };
        const std::string zero = platform::FormatScaledDecimal(0, amount ? kDecimals : 0);
        std::vector<Typed> cases = {{"0", zero}, {largest, largest}, {past, std::nullopt}};
        if (amount) {
            // The plug-in's amounts take the point only, as every page of it does.
            cases.push_back({"12,34", std::nullopt});
            cases.push_back({"0.005", "0.01"}); // rounded half away from zero to key units
        }
        for (const Typed& typed : cases) {
            SCOPED_TRACE(std::string(field.name) + " typed " + typed.text);
            Place(this->sim, user);
            this->ReadAndShow({"EUR", "USD"});
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            KeyEdits edits = this->AsShown();
            edits.*field.text = typed.text;
            const KeyCommandResult result = this->Write(edits);
            if (!typed.readBack) {
                EXPECT_FALSE(result.sent);
                ASSERT_TRUE(result.refusal.has_value());
                EXPECT_EQ(result.refusal->messageId, refused.refusal->messageId);
                EXPECT_EQ(*this->sim.Key(), user);
                continue;
            }
            ASSERT_TRUE(result.ok) << "text " << result.textId;
            this->ReadAndShow({"EUR", "USD"});
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            EXPECT_EQ(this->AsShown().*field.text, *typed.readBack);
        }
    }
}

} // namespace
