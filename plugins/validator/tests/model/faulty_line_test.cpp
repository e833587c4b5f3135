// The same validator on a faulty line: every command that changes it runs under the guard of
// the validator it is for, and with one request lost on its way to the device, or one reply
// later than the reply time-out (the device taking long over that request, every time it is
// sent), at one of its changes it ends as it ends on a sound line, as the library's own repeats
// end it without the guard: done, with the same content in the device. Through Serilon and the
// real serial layer against the validator simulator, each fault timed by the simulator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/CloneFile.h"
#include "files/FileIo.h"
#include "model/ChannelExchange.h"
#include "model/ChannelFiles.h"
#include "model/CloneTransfer.h"
#include "model/DataUtils.h"
#include "model/ModelClass.h"
#include "model/PageModel.h"
#include "model/UnitGuard.h"
#include "model/ValidatorLink.h"
#include "model/ValidatorTextIds.h"
#include "platform/wire_watch.h"
#include "real_pages.h"
#include "serilon/Serilon.h"
#include "testsupport/TempDir.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

constexpr std::uint8_t kCom3 = 2;
constexpr std::uint32_t kSerialA = 1001;
constexpr std::uint16_t kBaseYear = 2000;
constexpr std::uint32_t kLateMs = 1150; // past the reply time-out of 1000 ms
constexpr Date kToday{14, 7, 2026};

enum class Fault { Lost, Late };

// A fault at the `at`-th request the validator hears during the command.
struct Point {
    Fault fault;
    std::size_t at;
};

// What the validator stores, and what its tests and resets did.
struct Content {
    std::map<std::string, std::vector<std::uint8_t>> fields;
    std::array<std::array<std::uint8_t, 42>, 64> channels{};
    std::map<std::uint8_t, std::vector<std::uint8_t>> normalisationBlocks;
    std::uint32_t normalisations = 0;
    std::uint32_t resets = 0;
    std::vector<std::uint8_t> outputLineTests, latchTests, solenoidTests;
    std::vector<std::uint8_t> inhibitMask;
    std::uint8_t masterInhibit = 0, sorterOverride = 0, defaultSorterPath = 0;
    std::map<std::uint8_t, std::vector<std::uint8_t>> sorterPaths, coinIds, dataBlocks;
};

// The parts of the content that differ, by name.
std::string Differences(const Content& a, const Content& b) {
    std::string out;
    for (const auto& [name, bytes] : a.fields) {
        const auto other = b.fields.find(name);
        if (other == b.fields.end() || other->second != bytes) {
            out += " field " + name;
        }
    }
    const auto note = [&out](bool same, const char* what) {
        if (!same) {
            out += std::string(" ") + what;
        }
    };
    note(a.channels == b.channels, "channels");
    note(a.normalisationBlocks == b.normalisationBlocks, "normalisation blocks");
    note(a.normalisations == b.normalisations, "normalisations");
    note(a.resets == b.resets, "resets");
    note(a.outputLineTests == b.outputLineTests, "output tests");
    note(a.latchTests == b.latchTests, "latch tests");
    note(a.solenoidTests == b.solenoidTests, "solenoid tests");
    note(a.inhibitMask == b.inhibitMask, "inhibits");
    note(a.masterInhibit == b.masterInhibit, "master inhibit");
    note(a.sorterOverride == b.sorterOverride, "sorter override");
    note(a.defaultSorterPath == b.defaultSorterPath, "default path");
    note(a.sorterPaths == b.sorterPaths, "sorter paths");
    note(a.coinIds == b.coinIds, "coin ids");
    note(a.dataBlocks == b.dataBlocks, "data blocks");
    return out;
}

// The validator whose held reply goes when the next exchange begins to let late replies go
// (that exchange then waits the reply out), or none.
std::atomic<devsim::cctalk::CcTalkSlave*> releaseAtDrain{nullptr};

class FaultyLine : public ::testing::Test {
protected:
    void SetUp() override {
        sim.SetAuxiliaryData(1, 2, 13, 3, 4, 12, kSerialA);
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        Save();
    }
    void TearDown() override { CCT_EndSession(session); }

    // The device as it is now: every run of a command starts from it.
    void Save() {
        std::lock_guard lock(sim.Slave().Mutex());
        saved = sim.State();
        savedModel = sim.Slave().Model();
    }
    void Restore() {
        std::lock_guard lock(sim.Slave().Mutex());
        sim.State() = saved;
        sim.Slave().Model() = savedModel;
    }
    Content DeviceContent() {
        std::lock_guard lock(sim.Slave().Mutex());
        const auto& state = sim.State();
        const auto& model = sim.Slave().Model();
        return {state.fields,         state.channels,       state.normalisationBlocks,
                state.normalisations, state.resets,         state.outputLineTests,
                state.latchTests,     state.solenoidTests,  model.inhibitMask,
                model.masterInhibit,  model.sorterOverride, model.defaultSorterPath,
                model.sorterPaths,    model.coinIds,        model.dataBlocks};
    }
    std::shared_ptr<CUnitGuard> GuardForA() {
        return std::make_shared<CUnitGuard>(session, kBaseYear, kSerialA);
    }

    // Runs `command` from the saved device on a sound line, then with each fault at the
    // changes `pick` chooses among those it made (their places among all the requests the
    // validator heard, in order): it ends done every time, with the content of the sound run.
    void Sweep(const std::function<bool()>& command,
               const std::function<std::vector<Point>(const std::vector<std::size_t>&)>& pick) {
        Restore();
        sim.Slave().ClearLineFault();
        sim.Slave().ClearRequests();
        ASSERT_TRUE(command()) << "on a sound line";
        const Content sound = DeviceContent();
        std::vector<std::size_t> changes;
        const std::vector<devsim::cctalk::Request> heard = sim.Slave().Requests();
        for (std::size_t i = 0; i < heard.size(); ++i) {
            if (devsim::validator::ValidatorSim::ChangesAUnit(heard[i])) {
                changes.push_back(i + 1);
            }
        }
        ASSERT_FALSE(changes.empty());
        for (const Point& point : pick(changes)) {
            SCOPED_TRACE(std::string(point.fault == Fault::Lost ? "lost" : "late") +
                         " at request " + std::to_string(point.at) + " of " +
                         std::to_string(heard.size()));
            Restore();
            if (point.fault == Fault::Lost) {
                sim.Slave().LoseRequestAt(point.at);
            } else {
                sim.Slave().DelayReplyAt(point.at, kLateMs);
            }
            EXPECT_TRUE(command());
            EXPECT_EQ(Differences(DeviceContent(), sound), "");
        }
        sim.Slave().ClearLineFault();
    }

    // The first, the last and `between` evenly spread between them, each with `fault`.
    static std::vector<Point> Spread(const std::vector<std::size_t>& changes, Fault fault,
                                     std::size_t between) {
        std::vector<std::size_t> at{changes.front()};
        for (std::size_t k = 1; k <= between && changes.size() > 2; ++k) {
            at.push_back(changes[k * (changes.size() - 1) / (between + 1)]);
        }
        if (changes.size() > 1) {
            at.push_back(changes.back());
        }
        std::vector<Point> points;
        for (const std::size_t a : at) {
            points.push_back({fault, a});
        }
        return points;
    }
    static std::vector<Point> Both(const std::vector<std::size_t>& changes) {
        return {{Fault::Lost, changes.front()}, {Fault::Late, changes.front()}};
    }

    PageContext Context(std::shared_ptr<CUnitGuard> unit = nullptr) {
        PageContext context = validator_test::WriteContext(session, std::move(unit));
        context.modelClass = kClassProfessional;
        return context;
    }

    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3",
                                        *devsim::validator::FindValidatorPreset("validator")};
    std::uint8_t session = 0xFF;
    devsim::validator::ValidatorState saved;
    devsim::cctalk::SlaveModel savedModel;
};

// Write as the window makes it: every page, then the program date, all under one guard. Two
// channels edited, so that the pages' writes change the device.
TEST_F(FaultyLine, AWriteOfAllPagesEndsWrittenWithARequestLostOrAReplyLateAtItsChanges) {
    CPageSet base(validator_test::RealPages());
    PageContext read;
    read.session = session;
    read.modelClass = kClassProfessional;
    ASSERT_TRUE(base.ReadAll(read, {}));
    auto* channels = static_cast<CChannelsModel*>(base.Model(PageSlot::Channels));
    for (const std::size_t c : {0, 1}) {
        channels->edited[c].coin = static_cast<std::uint8_t>(channels->read[c].coin + 1);
    }
    const auto write = [&] {
        PageModels copies;
        for (std::size_t p = 0; p < kPageCount; ++p) {
            copies[p] = base.Model(PageSlot(p))->Clone();
        }
        CPageSet pages(std::move(copies));
        const PageContext context = Context(GuardForA());
        const bool written = pages.WriteAll(context, {});
        const bool stamped = !context.LineLost() && Exchange(context, [&] {
            return StampProgramDate(session, kBaseYear, kToday);
        });
        return written && stamped;
    };
    Sweep(write, [](const std::vector<std::size_t>& changes) {
        std::vector<Point> points = Spread(changes, Fault::Late, 1);
        for (const Point& p : Spread(changes, Fault::Lost, 0)) {
            points.push_back(p);
        }
        return points;
    });
}

// Reset and the Test page's commands: one exchange each.
TEST_F(FaultyLine, ResetAndTheTestPagesCommandsEndDoneWithARequestLostOrAReplyLate) {
    CTestModel tested;
    ASSERT_TRUE(tested.ReadFromDevice(Context()));
    struct Command {
        const char* name;
        std::function<bool()> exchange;
        bool lost; // also with its request lost
    };
    const Command commands[] = {
        {"reset", [&] { return CCT_ResetDevice(session) != 0; }, true},
        {"output lines", [&] { return TestOutputs(session, OutputTest::Pulse, 0x05); }, true},
        {"latched outputs", [&] { return TestOutputs(session, OutputTest::Latch, 0x0A); }, false},
        {"solenoids", [&] { return TestSolenoids(session, 3); }, false},
        {"counters stored", [&] { return StoreCounters(session); }, false},
        {"references updated",
         [&] {
             CTestModel work = tested;
             return work.UpdateReferences(Context());
         },
         false},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        Sweep([&] { return SendGuarded(GuardForA().get(), command.exchange); },
              [&](const std::vector<std::size_t>& changes) {
                  return command.lost ? Both(changes)
                                      : std::vector<Point>{{Fault::Late, changes.front()}};
              });
    }
}

// A reply later than one more attempt would have waited for it, but within the time-out of the
// library's last attempt, which takes it as the answer without the guard: under the guard it
// answers too (one reset sent, done), and is not taken as the answer to the check after it.
TEST_F(FaultyLine, AReplyAsLateAsTheLibrarysLastAttemptWouldTakeItAnswersTheGuardedCommand) {
    constexpr std::uint32_t kLaterMs = 2500; // past two attempts' time-outs, within three
    constexpr std::uint8_t kResetHeader = 1;
    sim.Slave().ClearRequests();
    sim.Slave().DelayReplyAt(1, kLaterMs, kResetHeader);
    const auto guard = GuardForA();
    EXPECT_TRUE(guard->Send([&] { return CCT_ResetDevice(session) != 0; }));
    EXPECT_EQ(guard->GetVerdict(), CUnitGuard::Verdict::Admitted);
    EXPECT_EQ(sim.Slave().RequestCount(kResetHeader), 1U);
    sim.Slave().ClearLineFault();
}

// A reply after the whole wait for a late one (the library's own last attempt would have given
// up on it too) is let go before the check after it: the check finds the same validator, the
// reset is sent again and answered, and the command after it gets its own answer. The reply is
// held by the validator until the check's exchange begins to let late replies go, so it comes
// after the wait and before the check's request is answered whatever the machine's speed.
TEST_F(FaultyLine, AReplyJustPastTheLateWaitIsNotTakenByTheCheckAfterIt) {
    constexpr std::uint8_t kResetHeader = 1;
    constexpr std::uint8_t kPollHeader = 254;
    // Half the time that exchange lets a late reply go for: the reply comes in the middle of it,
    // where the check's own request would have been answered.
    constexpr std::uint32_t kIntoTheDrainMs = 500;
    sim.Slave().ClearRequests();
    sim.Slave().HoldReply(kResetHeader);
    sim.Slave().DelayOneReplyAt(1, kIntoTheDrainMs, kResetHeader);
    releaseAtDrain.store(&sim.Slave());
    const auto guard = GuardForA();
    EXPECT_TRUE(guard->Send([&] { return CCT_ResetDevice(session) != 0; }));
    const bool released = releaseAtDrain.exchange(nullptr) == nullptr;
    if (!released) {
        sim.Slave().ReleaseHeld();
    }
    EXPECT_TRUE(released) << "no exchange let a late reply go after the reset";
    EXPECT_EQ(guard->GetVerdict(), CUnitGuard::Verdict::Admitted) << "the check took the reply";
    EXPECT_EQ(sim.Slave().RequestCount(kResetHeader), 2U);
    EXPECT_EQ(CCT_SimplePoll(session), 1);
    EXPECT_EQ(sim.Slave().RequestCount(kPollHeader), 1U) << "the poll was sent again";
    sim.Slave().ClearLineFault();
}

// The Tuning page's channel write: the upload, then the database-version stamp.
TEST_F(FaultyLine, TheTuningChannelWriteEndsUploadedAndStampedWithARequestLostOrAReplyLate) {
    ChannelRecord record;
    ASSERT_EQ(ReadChannelRecord(session, 5, record), ChannelRead::Ok);
    record.coin = static_cast<std::uint8_t>(record.coin + 1);
    const auto write = [&] {
        return WriteChannelRecord(session, 5, record, kBaseYear, kToday, *GuardForA());
    };
    Sweep(write, [](const std::vector<std::size_t>& changes) {
        std::vector<Point> points;
        for (const std::size_t at : changes) {
            points.push_back({Fault::Lost, at});
            points.push_back({Fault::Late, at});
        }
        return points;
    });
}

// The normalisation upload: its start, its blocks and its computation.
TEST_F(FaultyLine, AnNrxUploadEndsComputedWithARequestLostOrAReplyLateAtItsSteps) {
    NrxImage image;
    image.firstBlock = 10;
    for (std::size_t i = 0; i < image.buffer.size(); ++i) {
        image.buffer[i] = static_cast<std::uint8_t>(i * 7);
    }
    const auto upload = [&] { return SendNormalisation(session, image, GuardForA().get()) == 0; };
    // The computation waits 5 s for its reply, which a reply 1150 ms late does not pass: the
    // start and the blocks.
    Sweep(upload, [](std::vector<std::size_t> changes) {
        changes.pop_back();
        std::vector<Point> points = Spread(changes, Fault::Late, 1);
        for (const Point& p : Spread(changes, Fault::Lost, 0)) {
            points.push_back(p);
        }
        return points;
    });
}

// Clone From File into the validator the file was made of, after its configuration, channels
// and identifiers were changed: the first change (a block) and the last (the program date).
TEST_F(FaultyLine, CloneFromFileEndsWrittenWithARequestLostOrAReplyLateAtItsChanges) {
    {
        // Configuration blocks 4..11 of 32 bytes, channels with references, identifiers.
        std::lock_guard lock(sim.Slave().Mutex());
        auto& model = sim.Slave().Model();
        model.dataStorage = {2, 12, 32, 12, 32};
        for (std::uint8_t b = 0; b < 12; ++b) {
            model.dataBlocks[b].assign(32, static_cast<std::uint8_t>(b * 3));
        }
        for (std::uint8_t c = 1; c <= 64; ++c) {
            model.coinIds[c] = {'E', 'U', static_cast<std::uint8_t>('0' + c % 10), '0', '0', 'A'};
        }
        sim.State().fields["first-cfg"] = {4};
        for (std::size_t c = 0; c < 64; ++c) {
            for (std::size_t k = 0; k < 20; ++k) {
                const auto limit = static_cast<std::uint16_t>(1000 + c * 300 + k * 37);
                sim.State().channels[c][2 * k] = static_cast<std::uint8_t>(limit >> 8);
                sim.State().channels[c][2 * k + 1] = static_cast<std::uint8_t>(limit);
            }
            sim.State().channels[c][40] = static_cast<std::uint8_t>(c + 1);
        }
    }
    testsupport::TempDir dir;
    const std::string path = dir.File("a.qvd");
    ASSERT_EQ(CloneToFile({session, kClassProfessional}, path, [](unsigned) {}),
              kIdsConfigurationDownloaded);
    const auto file = DecodeCloneFile(*ReadFileBytes(path, 10000));
    ASSERT_TRUE(file);
    CloneReceiver receiver;
    ASSERT_TRUE(ReadCloneReceiver(session, receiver));
    {
        std::lock_guard lock(sim.Slave().Mutex());
        for (auto& [number, block] : sim.Slave().Model().dataBlocks) {
            for (std::uint8_t& b : block) {
                b = static_cast<std::uint8_t>(b + 1);
            }
        }
        for (auto& [channel, id] : sim.Slave().Model().coinIds) {
            id.back() = 'Z';
        }
        for (std::size_t c = 0; c < 62; ++c) {
            sim.State().channels[c][41] ^= 0x55;
        }
    }
    Save();
    const auto clone = [&] {
        return WriteCloneFile(
                   session, kBaseYear, *file, receiver, [](unsigned) {}, GuardForA().get()) == 0;
    };
    Sweep(clone, [](const std::vector<std::size_t>& changes) {
        return std::vector<Point>{{Fault::Late, changes.front()}, {Fault::Lost, changes.back()}};
    });
}

} // namespace
} // namespace qv4hd

extern "C" void PantegraWireCallWatch(const char* call) {
    devsim::cctalk::CcTalkSlave* slave = qv4hd::releaseAtDrain.load();
    if (slave != nullptr && std::strcmp(call, "DrainLateReply") == 0 && slave->ReplyHeld() &&
        qv4hd::releaseAtDrain.compare_exchange_strong(slave, nullptr)) {
        slave->ReleaseHeld();
    }
}
