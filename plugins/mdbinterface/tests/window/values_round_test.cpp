// Every value of the configuration block goes round whole, field by field from the record's own
// list: a Write with nothing typed leaves the interface's record byte for byte as it was (also
// what the window did not make: zero bytes, the largest values, values outside its ranges);
// Save, Load and Write give the interface the bytes a direct Write gives, and the file holds
// the record as read; each editable value typed at its bounds is held by the interface and
// shown again after Re Read, or refused where it was typed with its range.
#include "window/window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/MoneyRules.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/HexEdit.h"
#include "uikit/grid_ctrl.h"

using namespace tq3mdb;
using devsim::MdbInterfaceSim;
using mdbtest::FileChoice;
using mdbtest::WaitFor;
using Record = MdbInterfaceSim::Record;

namespace {

std::uint64_t Largest(const BlockField& f) {
    return f.width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * f.width)) - 1;
}

void Put(Record& r, const BlockField& f, std::size_t element, std::uint64_t value) {
    for (std::size_t b = 0; b < f.width; ++b) {
        r[f.offset + element * f.width + b] =
            static_cast<std::uint8_t>(value >> (8 * (f.width - 1 - b)));
    }
}

std::uint64_t Get(const Record& r, const BlockField& f, std::size_t element = 0) {
    std::uint64_t value = 0;
    for (std::size_t b = 0; b < f.width; ++b) {
        value = (value << 8) | r[f.offset + element * f.width + b];
    }
    return value;
}

const BlockField& Field(std::string_view name) {
    for (const BlockField& f : kBlockFields) {
        if (name == f.name) {
            return f;
        }
    }
    ADD_FAILURE() << "no field " << name;
    return kBlockFields[0];
}

struct Content {
    std::string name;
    Record record;
};

// The interface's record with one field at a time at values its width allows: 0, 1, the top
// bit alone, one below the largest and the largest (every value of a field of several), and a
// field of several values with each one different.
std::vector<Content> Contents() {
    std::vector<Content> out;
    for (const BlockField& f : kBlockFields) {
        const std::uint64_t top = std::uint64_t{1} << (8 * f.width - 1);
        for (const std::uint64_t v :
             {std::uint64_t{0}, std::uint64_t{1}, top, Largest(f) - 1, Largest(f)}) {
            Record r = MdbInterfaceSim::FactoryRecord();
            for (std::size_t e = 0; e < f.count; ++e) {
                Put(r, f, e, v);
            }
            out.push_back({std::string(f.name) + " " + std::to_string(v), r});
        }
        if (f.count > 1) {
            Record r = MdbInterfaceSim::FactoryRecord();
            for (std::size_t e = 0; e < f.count; ++e) {
                Put(r, f, e, e * 13 + 1);
            }
            out.push_back({std::string(f.name) + " each different", r});
        }
    }
    return out;
}

class ValuesRound : public mdbtest::WindowTest {
protected:
    std::size_t Writes() const { return sim.Writes().size(); }
    QString Cell(int row) const { return window->Grid()->GetItemText(row, 1); }

    // Re Read, until the window shows what the interface holds.
    void ReRead() {
        window->Button(kIdReRead)->click();
        ASSERT_TRUE(WaitFor([&] {
            return window->Button(kIdWrite)->isEnabled() &&
                   ToDeviceOrder(window->WorkingCopy()) == sim.GetRecord();
        })) << "the read was never shown";
    }
    // Write: true once the block went out and the window is ready again; false when the click
    // was refused with a message (recorded in `boxes`) and nothing went out.
    bool Write() {
        const std::size_t before = Writes();
        boxes.Clear();
        window->Button(kIdWrite)->click();
        if (!boxes.Texts().empty()) {
            EXPECT_EQ(Writes(), before);
            return false;
        }
        EXPECT_TRUE(WaitFor([&] {
            return Writes() == before + 1 && window->Button(kIdWrite)->isEnabled();
        })) << "the write never ended";
        return true;
    }
    void TypeBaseValue(const QString& text) {
        window->BaseValueEdit()->selectAll();
        QTest::keyClicks(window->BaseValueEdit(), text);
    }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(ValuesRound, AnUntouchedWriteAndSaveLoadWriteLeaveEveryFieldAsTheInterfaceHeldIt) {
    Open();
    const std::string path = dir.File("round.tq3");
    for (const Content& c : Contents()) {
        SCOPED_TRACE(c.name);
        sim.SetRecord(c.record);
        ReRead();
        ASSERT_FALSE(HasFatalFailure());

        // Saved untouched: the file is the record as read, byte for byte.
        std::remove(path.c_str());
        boxes.Clear();
        {
            FileChoice choice(QString::fromStdString(path));
            window->Button(kIdSave)->click();
        }
        const bool saved = boxes.Texts().empty();
        if (saved) {
            const std::string bytes = testsupport::ReadWholeFile(path);
            EXPECT_EQ(bytes, std::string(c.record.begin(), c.record.end()));
        }

        // Written untouched: the interface holds what it held, or nothing went out.
        const bool written = Write();
        EXPECT_EQ(sim.GetRecord(), c.record) << (written ? "written" : "refused");
        if (!saved) {
            EXPECT_FALSE(written) << "saving refused what the write took";
            continue;
        }

        // Loaded over other values and written: as the direct write.
        window->Button(kIdDefaults)->click();
        {
            FileChoice choice(QString::fromStdString(path));
            window->Button(kIdLoad)->click();
        }
        EXPECT_EQ(Write(), written);
        EXPECT_EQ(sim.GetRecord(), c.record);
    }
}

// The editable fields typed at their bounds: the value the interface holds after Write and the
// text Re Read shows, or the message that refuses it where it was typed.
TEST_F(ValuesRound, EachEditableValueAtItsBoundsIsHeldAndShownOrRefusedWhereTyped) {
    Open();
    window->BinaryButton()->setChecked(true); // every coin editable
    const BlockField& currency = Field("currency code");
    const BlockField& scaling = Field("scaling factor");
    const BlockField& coins = Field("coin values");
    const QString currencyRefused =
        "Currency code is incorrect! It must lie between 0x0 and 0xFFFF (0 and 65535).";
    const QString baseRefused = "Base value is incorrect!";

    struct Case {
        std::string name;
        std::function<void()> type;
        const BlockField* field;
        std::uint64_t held;          // when written
        QString refused;             // when refused: the message
        std::function<void()> shown; // after Re Read
    };
    std::vector<Case> cases;
    const auto hex = [](std::uint64_t v) { return QStringLiteral("0x%1").arg(v, 0, 16); };
    // The currency code, in both forms the edit takes.
    for (const std::uint64_t v : {std::uint64_t{0}, Largest(currency), Largest(currency) + 1}) {
        for (const bool asHex : {true, false}) {
            const QString text = asHex ? hex(v) : QString::number(v);
            const bool fits = v <= Largest(currency);
            cases.push_back({"currency " + text.toStdString(),
                             [this, text] { window->CurrencyEdit()->setText(text); }, &currency, v,
                             fits ? QString() : currencyRefused,
                             [this, v] { EXPECT_EQ(window->CurrencyEdit()->GetValue(), v); }});
        }
    }
    // The base value: its scaling factor from 0 to one past its width's largest, its decimal
    // places to one past the most the window takes, with a point and with a comma.
    struct Base {
        std::uint64_t scaling;
        std::uint64_t decimals;
    };
    const Base bases[] = {{0, 0},
                          {1, 0},
                          {Largest(scaling), 0},
                          {Largest(scaling) + 1, 0},
                          {Largest(scaling), 2},
                          {1, kLargestDecimalPlaces},
                          {1, kLargestDecimalPlaces + 1}};
    for (const Base& b : bases) {
        for (const char separator : {'.', ','}) {
            std::string text = ScaledText(b.scaling, static_cast<unsigned>(b.decimals));
            if (b.decimals == 0 && separator == ',') {
                continue;
            }
            std::replace(text.begin(), text.end(), '.', separator);
            const bool fits = b.scaling >= 1 && b.scaling <= Largest(scaling) &&
                              b.decimals <= kLargestDecimalPlaces;
            const QString typed = QString::fromStdString(text);
            // Coins of 0 keep their value under any base value: nothing is asked.
            cases.push_back({"base value " + text,
                             [this, typed] {
                                 for (int row = 1; row <= static_cast<int>(kCoinCount); ++row) {
                                     window->Grid()->SetItemText(row, 1, "0");
                                 }
                                 TypeBaseValue(typed);
                             },
                             &scaling, b.scaling, fits ? QString() : baseRefused,
                             [this, b] {
                                 EXPECT_EQ(window->WorkingCopy().decimalPlaces, b.decimals);
                                 EXPECT_EQ(
                                     window->BaseValueEdit()->text().toStdString(),
                                     ScaledText(b.scaling, static_cast<unsigned>(b.decimals)));
                             }});
        }
    }
    // A coin value at the base value 0.05: none, the largest the interface holds, one unit
    // past it, a value between two units, a token, with a point and with a comma.
    const BaseValue base{5, 2};
    const auto coinText = [&](std::uint64_t units) {
        return QString::fromStdString(CoinValueText(static_cast<std::uint16_t>(units), base));
    };
    // The amount of `units`, never read as a token.
    const auto amount = [&](std::uint64_t units) {
        return QString::fromStdString(ScaledText(units * base.scalingFactor, base.decimalPlaces));
    };
    const QString coinRefused = QStringLiteral("Coin 16: enter a value between %1 and %2, or T for "
                                               "a token.")
                                    .arg(coinText(0), coinText(kLargestCoinValue));
    struct Coin {
        QString typed;
        std::uint64_t held;
        bool refused;
    };
    const Coin coinCases[] = {
        {coinText(0), 0, false},
        {coinText(kLargestCoinValue), kLargestCoinValue, false},
        {amount(kLargestCoinValue + 1), 0, true},
        {amount(kLargestCoinValue - 1).chopped(1) + "7", kLargestCoinValue - 1, false},
        {"T", kTokenValue, false},
        {amount(10).replace('.', ','), 10, false},
    };
    for (const Coin& c : coinCases) {
        cases.push_back({"coin " + c.typed.toStdString(),
                         [this, c] {
                             TypeBaseValue("0.05");
                             mdbtest::TypeCoin(window->Grid(), 16, c.typed);
                         },
                         &coins, c.held, c.refused ? coinRefused : QString(),
                         [this, c, coinText] { EXPECT_EQ(Cell(16), coinText(c.held)); }});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetRecord(MdbInterfaceSim::FactoryRecord());
        ReRead();
        ASSERT_FALSE(HasFatalFailure());
        window->BinaryButton()->setChecked(true);
        c.type();
        ASSERT_FALSE(HasFatalFailure());
        const bool written = Write();
        const Record held = sim.GetRecord();
        if (!c.refused.isEmpty()) {
            EXPECT_FALSE(written);
            EXPECT_EQ(boxes.Texts(), std::vector<QString>{c.refused});
            EXPECT_EQ(held, MdbInterfaceSim::FactoryRecord());
            continue;
        }
        ASSERT_TRUE(written) << (boxes.Texts().empty() ? "" : boxes.Texts()[0].toStdString());
        const std::size_t last = c.field->count - 1;
        EXPECT_EQ(Get(held, *c.field, last), c.held);
        ReRead();
        ASSERT_FALSE(HasFatalFailure());
        c.shown();
    }
}
