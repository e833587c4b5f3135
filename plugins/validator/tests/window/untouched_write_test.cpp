// Write with nothing typed, the whole window over every page, against a validator whose memory
// the program did not make: zero bytes, bytes outside Windows-1252, sorter exits and values
// outside the window's ranges. Everything the validator stores is compared byte for byte before
// and after; only what every write makes by design may differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/PageModel.h"
#include "ui/QV7MainDialog.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Memory = std::map<std::string, Bytes>;

// Everything a validator keeps, by name.
Memory Snapshot(devsim::validator::ValidatorSim& sim) {
    std::lock_guard lock(sim.Slave().Mutex());
    Memory m = sim.State().fields;
    for (std::size_t n = 0; n < sim.State().channels.size(); ++n) {
        const auto& c = sim.State().channels[n];
        m["channel " + std::to_string(n + 1)] = Bytes(c.begin(), c.end());
    }
    const auto& model = sim.Slave().Model();
    for (const auto& [coin, id] : model.coinIds) {
        m["coin id " + std::to_string(coin)] = id;
    }
    for (const auto& [coin, path] : model.sorterPaths) {
        m["sorter path " + std::to_string(coin)] = path;
    }
    for (const auto& [block, bytes] : model.dataBlocks) {
        m["data block " + std::to_string(block)] = bytes;
    }
    m["inhibit"] = model.inhibitMask;
    m["master inhibit"] = {model.masterInhibit};
    m["sorter override"] = {model.sorterOverride};
    m["default sorter path"] = {model.defaultSorterPath};
    m["scaling"] = Bytes(model.countryScalingFactor.begin(), model.countryScalingFactor.end());
    return m;
}

std::string Hex(const Bytes& b) {
    std::ostringstream out;
    for (std::uint8_t x : b) {
        out << std::hex << int(x) << ' ';
    }
    return out.str();
}

// Fields whose content says what the validator is, or that it keeps for itself (identity,
// counters, live readings): left as the preset has them.
bool Identity(const std::string& name) {
    for (const char* kept :
         {"firmware", "option", "option2", "aux", "rest", "self-check", "events", "temperature",
          "credit-counter", "rom-checksum", "inputs", "outputs", "challenge", "challenge-response",
          "led", "channel-type", "db-version", "db-version-ext"}) {
        if (name == kept) {
            return true;
        }
    }
    return false;
}

// Bytes the program did not make: `seed` 0 all zeros, 1 all 0xFF, else a pattern through every
// byte value.
std::uint8_t Pattern(int seed, std::size_t i) {
    if (seed == 0) {
        return 0;
    }
    if (seed == 1) {
        return 0xFF;
    }
    return std::uint8_t(seed * 37 + i * 101);
}

void Fill(devsim::validator::ValidatorSim& sim, int seed, int coins) {
    std::map<std::string, Bytes> fields;
    {
        std::lock_guard lock(sim.Slave().Mutex());
        fields = sim.State().fields;
        for (std::size_t n = 0; n < sim.State().channels.size(); ++n) {
            for (std::size_t i = 0; i < sim.State().channels[n].size(); ++i) {
                sim.State().channels[n][i] = Pattern(seed, n * 42 + i);
            }
        }
        auto& model = sim.Slave().Model();
        const Bytes ids[] = {{'E', 'U', '1', '0', 0, 0},
                             {0, 0, 0, 0, 0, 0},
                             {'A', 0x81, 'B', 'C', 'D', 'E'},
                             {0x8D, 0x8F, 0x90, 0x9D, 0x01, 0x7F},
                             {'A', 'B', 0, 'X', 'Y', 'Z'}};
        for (int coin = 1; coin <= coins; ++coin) {
            model.coinIds[std::uint8_t(coin)] = ids[std::size_t(coin + seed) % std::size(ids)];
            Bytes& path = model.sorterPaths[std::uint8_t(coin)];
            for (std::size_t k = 0; k < path.size(); ++k) {
                path[k] = Pattern(seed, std::size_t(coin) * 8 + k); // exits 0 and 9..255 too
            }
        }
        // The standard read and the maker's write of the polling priority, kept alike.
        model.pollingPriority = {2, Pattern(seed, 7)};
        sim.State().fields["polling-priority"] = {Pattern(seed, 7)};
        model.sorterOverride = Pattern(seed, 3);
        model.defaultSorterPath = Pattern(seed, 5);
    }
    for (auto& [name, bytes] : fields) {
        if (Identity(name) || name == "base-values" || name == "polling-priority") {
            continue;
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = Pattern(seed, i);
        }
        sim.SetField(name, bytes);
    }
}

// What every write of the window makes whatever the validator held, by design: the program date
// stamped (the first three bytes of the auxiliary data); the masks sent whole (eight bytes) where
// the validator had been given fewer, those it had unchanged; the coin enabled on the parallel
// output cleared outside the warning mode; the watchdog channel 0, which the page shows as
// channel 1 (its range 1..7), written as 1.
bool MadeByEveryWrite(const std::string& name, const Bytes& before, const Bytes& after) {
    if (name == "aux") {
        return before.size() == after.size() &&
               std::equal(before.begin() + 3, before.end(), after.begin() + 3);
    }
    if (name == "inhibit" || name == "virtual-dip") {
        return after.size() == 8 && before.size() < 8 &&
               std::equal(before.begin(), before.end(), after.begin());
    }
    if (name == "enable-coin") {
        return after == Bytes{0};
    }
    if (name == "watchdog") {
        return before.size() == 1 && (before[0] & 7u) == 0 &&
               after == Bytes{std::uint8_t(before[0] | 1u)};
    }
    return false;
}

class UntouchedWrite : public validator_test::ValidatorWindowTest {};

TEST_F(UntouchedWrite, LeavesEverythingTheValidatorHoldsAsItWas) {
    struct Case {
        const char* preset;
        Bytes option; // empty: the preset's
        int coins;
        int seed; // the validator's memory: 0 zero bytes, 1 0xFF, 2 every byte value
    };
    const Case cases[] = {
        {"validator", {}, 64, 2},
        // Totalizer mode, 16 coins; the option bits as the Status page's rules leave them.
        {"validator-full", {0xFE, 0x7E, 0xFF, 0xFF}, 16, 2},
        {"validator-restricted", {}, 64, 2},
        {"validator-kg", {}, 64, 2},
        {"validator-t", {}, 16, 0},
        {"validator", {}, 64, 1},
    };
    for (const Case& c : cases) {
        {
            const int seed = c.seed;
            SCOPED_TRACE(::testing::Message() << c.preset << " contents " << seed);
            devsim::validator::ValidatorSim sim(ports, "COM3",
                                                *devsim::validator::FindValidatorPreset(c.preset));
            if (!c.option.empty()) {
                sim.SetField("option", c.option);
            }
            Fill(sim, seed, c.coins);
            // A base value with more decimals than it needs (0.300), as no write of this
            // program makes it.
            sim.SetField("base-values", {0x01, 0x2C, 3, 0, 1, 2, 0, 1, 0});
            OpenWindow();
            const Memory before = Snapshot(sim);
            boxes.Clear();
            window->OnWrite();
            ASSERT_TRUE(validator_test::WaitFor(
                [&] { return !window->CommandRunning() && window->ButtonEnabled(kIdWrite); }));
            const Memory after = Snapshot(sim);
            for (const auto& [name, bytes] : before) {
                const auto it = after.find(name);
                const Bytes now = it == after.end() ? Bytes{} : it->second;
                if (!MadeByEveryWrite(name, bytes, now)) {
                    EXPECT_EQ(Hex(now), Hex(bytes)) << name;
                }
            }
            EXPECT_EQ(after.size(), before.size());
            for (const QString& text : boxes.Texts()) {
                // Bonus levels the validator holds at or below the price are only warned of.
                if (text.startsWith("Warning: the condition ''Price < Bonus Low < Bonus High''")) {
                    continue;
                }
                ADD_FAILURE() << "said: " << text.toStdString();
            }
            CloseWindow();
        }
    }
}

} // namespace
} // namespace qv4hd
