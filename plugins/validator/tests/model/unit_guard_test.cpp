// The guard of the validator a command is for, through Serilon and the real serial layer against
// the validator simulator: another validator put in while the command waits, or the one it is
// for pulled during any of its changes with another plugged in before the next request, receives
// nothing that changes it; what a check costs on the line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/ChannelFiles.h"
#include "model/ModelClass.h"
#include "model/PageModel.h"
#include "model/UnitGuard.h"
#include "real_pages.h"
#include "serilon/Serilon.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

constexpr std::uint8_t kCom3 = 2;
constexpr std::uint32_t kSerialA = 1001;
constexpr std::uint32_t kSerialB = 2002;
constexpr std::size_t kAttempts = 3;  // of one exchange, all unanswered while a unit is pulled
constexpr std::uint8_t kReadAux = 25; // where the serial is read

class UnitGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.SetAuxiliaryData(1, 2, 13, 3, 4, 12, kSerialA);
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
    }
    void TearDown() override { CCT_EndSession(session); }

    std::shared_ptr<CUnitGuard> GuardForA() {
        return std::make_shared<CUnitGuard>(session, std::uint16_t{2000}, kSerialA);
    }
    // A's values in every page, as a window holds them before a Write.
    CPageSet ReadPages() {
        CPageSet pages(validator_test::RealPages());
        PageContext context;
        context.session = session;
        EXPECT_TRUE(pages.ReadAll(context, {}));
        return pages;
    }
    PageContext WriteContext(std::shared_ptr<CUnitGuard> unit) {
        return validator_test::WriteContext(session, std::move(unit));
    }

    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3",
                                        *devsim::validator::FindValidatorPreset("validator")};
    std::uint8_t session = 0xFF;
};

// A whole write of every page, A pulled during its n-th change for every n and B answering
// the library's next attempt of that frame: the check after the unanswered attempt finds B, and
// nothing more is sent. B put in only once every attempt went unanswered meets the same check,
// so that case is tried at the first, a middle and the last change.
TEST_F(UnitGuardTest, AWriteOfAllPagesSendsNothingToAValidatorPutInAfterAnyUnansweredChange) {
    CPageSet pages = ReadPages();
    const std::size_t before = sim.ChangingRequests();
    ASSERT_TRUE(pages.WriteAll(WriteContext(GuardForA()), {}));
    const std::size_t changes = sim.ChangingRequests() - before;
    ASSERT_GT(changes, 10u);

    std::vector<std::pair<std::size_t, std::size_t>> swaps; // change, attempts unanswered
    for (std::size_t n = 1; n <= changes; ++n) {
        swaps.emplace_back(n, 1);
    }
    for (const std::size_t n : {std::size_t{1}, changes / 2, changes}) {
        swaps.emplace_back(n, kAttempts);
    }
    for (const auto& [n, unanswered] : swaps) {
        SCOPED_TRACE("A pulled at change " + std::to_string(n) + ", B in after " +
                     std::to_string(unanswered) + " unanswered attempts");
        sim.SwapUnit(kSerialA);
        sim.SwapUnitAtChange(n, unanswered, kSerialB);
        const std::shared_ptr<CUnitGuard> unit = GuardForA();
        const PageContext context = WriteContext(unit);
        EXPECT_FALSE(pages.WriteAll(context, {}));
        EXPECT_TRUE(sim.Swapped());
        EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u);
        EXPECT_EQ(unit->GetVerdict(), CUnitGuard::Verdict::OtherUnit);
        EXPECT_EQ(unit->FoundSerial(), kSerialB);
        EXPECT_TRUE(unit->SentBefore());
        EXPECT_FALSE(context.LineLost()) << "another validator answers: not a silent line";
    }
}

// A page of a validator whose Test page and channels are written, A pulled during the page's
// first change and B answering from the next attempt or the next request on: B receives nothing,
// neither what follows in the page (the channels' database-version stamp) nor the library's own
// repeat of the change (the reference values).
TEST_F(UnitGuardTest, APageWriteSendsNothingToAValidatorPutInDuringItsFirstChange) {
    struct Case {
        const char* page;
        std::function<std::unique_ptr<CQV7PageModel>()> edited; // read from A, then edited
    };
    PageContext read;
    read.session = session;
    read.modelClass = kClassProfessional;
    const Case cases[] = {
        {"reference values",
         [&] {
             auto test = std::make_unique<CTestModel>();
             EXPECT_TRUE(test->ReadFromDevice(read));
             return test;
         }},
        {"two channels",
         [&] {
             auto channels = std::make_unique<CChannelsModel>();
             EXPECT_TRUE(channels->ReadFromDevice(read));
             for (const std::size_t c : {0, 1}) {
                 channels->edited[c].coin = static_cast<std::uint8_t>(channels->read[c].coin + 1);
             }
             return channels;
         }},
    };
    for (const Case& page : cases)
        for (const std::size_t unanswered : {std::size_t{1}, kAttempts}) {
            SCOPED_TRACE(std::string(page.page) + ", B in after " + std::to_string(unanswered) +
                         " unanswered attempts");
            sim.SwapUnit(kSerialA);
            const std::unique_ptr<CQV7PageModel> model = page.edited();
            sim.SwapUnitAtChange(1, unanswered, kSerialB);
            const std::shared_ptr<CUnitGuard> unit = GuardForA();
            PageContext context = WriteContext(unit);
            context.modelClass = kClassProfessional;
            EXPECT_FALSE(model->WriteToDevice(context));
            EXPECT_TRUE(sim.Swapped());
            EXPECT_EQ(unit->GetVerdict(), CUnitGuard::Verdict::OtherUnit);
            EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u);
        }
}

// A pulled and nothing put in its place: the write ends as on a silent line.
TEST_F(UnitGuardTest, AWriteWhoseValidatorIsPulledForGoodEndsAsOnASilentLine) {
    CPageSet pages = ReadPages();
    sim.SwapUnitAtChange(3, 1000, kSerialB);
    const std::shared_ptr<CUnitGuard> unit = GuardForA();
    const PageContext context = WriteContext(unit);
    std::vector<PageSlot> unwritten;
    EXPECT_FALSE(pages.WriteAll(context, {}, &unwritten));
    EXPECT_EQ(unit->GetVerdict(), CUnitGuard::Verdict::NoUnit);
    EXPECT_TRUE(context.LineLost());
    EXPECT_FALSE(unwritten.empty());
    EXPECT_FALSE(sim.Swapped());
}

// The normalisation upload: B put in before it starts, or A pulled during any of its steps.
TEST_F(UnitGuardTest, AnUploadSendsNothingToAnotherValidatorWhereverItIsMet) {
    NrxImage image;
    image.firstBlock = 10;
    sim.SwapUnit(kSerialB);
    auto unit = GuardForA();
    EXPECT_NE(SendNormalisation(session, image, unit.get()), 0u);
    EXPECT_EQ(unit->GetVerdict(), CUnitGuard::Verdict::OtherUnit);
    EXPECT_FALSE(unit->SentBefore()) << "found before anything was sent";
    EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u);

    // The start, the first, a middle and the last block: each is followed by another send. (A
    // compute that goes unanswered is the upload's last exchange.)
    for (const std::size_t n : {1, 2, 8, 14}) {
        SCOPED_TRACE("A pulled at step " + std::to_string(n));
        sim.SwapUnit(kSerialA);
        sim.SwapUnitAtChange(n, kAttempts, kSerialB);
        unit = GuardForA();
        EXPECT_NE(SendNormalisation(session, image, unit.get()), 0u);
        EXPECT_EQ(unit->GetVerdict(), CUnitGuard::Verdict::OtherUnit);
        EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u);
    }
}

// A check is one read of the serial: before the first send, and again only after an attempt
// that failed.
TEST_F(UnitGuardTest, AChecksCostIsOneSerialReadBeforeTheFirstSendAndAfterAFailure) {
    const auto reads = [&] { return sim.Slave().RequestCount(kReadAux); };
    sim.Slave().ClearRequests();
    CUnitGuard unit(session, 2000, kSerialA);
    const auto poll = [&] { return CCT_SimplePoll(session) != 0; };
    EXPECT_TRUE(unit.Send(poll));
    EXPECT_TRUE(unit.Send(poll));
    EXPECT_TRUE(unit.Send(poll));
    EXPECT_EQ(reads(), 1u);
    // An exchange that keeps failing goes out as often as the library would repeat it, each
    // attempt alone, and a check follows each one.
    int attempts = 0;
    EXPECT_FALSE(unit.Send([&] {
        ++attempts;
        return false;
    }));
    EXPECT_EQ(attempts, static_cast<int>(kAttempts));
    EXPECT_EQ(reads(), 1u + kAttempts) << "a check after each failed attempt";
    EXPECT_TRUE(unit.Send(poll));
    EXPECT_EQ(reads(), 1u + kAttempts);
    EXPECT_FALSE(unit.Refused());
}

} // namespace
} // namespace qv4hd
