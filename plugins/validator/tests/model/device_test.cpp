// Identification, the page set and the date stamp through Serilon and the real serial layer,
// against the validator simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "model/DataUtils.h"
#include "model/Identification.h"
#include "model/PageModel.h"
#include "serilon/Serilon.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port argument for every session in this file; the tests expect it to reach the simulator opened
// as "COM3".
constexpr std::uint8_t kCom3 = 2;

// A page that records its reads and writes and fails when told to.
class RecordingPage : public CQV7PageModel {
public:
    // The log is not owned and is shared by every clone, because the copy made in Clone copies the
    // pointer, so the vector must outlive the page set.
    RecordingPage(std::vector<std::string>* log, std::string name) : log_(log), name_(name) {}
    // The read is logged before the failure check, so a page told to fail still shows up in the
    // log; otherwise one real poll makes the result depend on the line.
    bool ReadFromDevice(const PageContext& c) override {
        log_->push_back("read " + name_);
        // The short-circuit means a page with failRead set sends no poll at all.
        return !failRead && CCT_SimplePoll(c.session) != 0;
    }
    bool WriteToDevice(const PageContext& c) override {
        log_->push_back("write " + name_);
        // With failWrite set, the Exchange is skipped, so nothing reaches the device for this
        // page.
        return !failWrite && Exchange(c, [&c] { return CCT_SimplePoll(c.session) != 0; });
    }
    // The silent-device test sets this to false for Sorting and expects Sorting to be left out of
    // the pages not written.
    bool Writes(const PageContext&) const override { return writes; }
    std::unique_ptr<CQV7PageModel> Clone() const override {
        return std::make_unique<RecordingPage>(*this);
    }
    bool failRead = false;
    bool failWrite = false;
    bool writes = true; // sends something when written

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class ValidatorDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // A return of 1 is taken as success; the 0xFF placeholder in session must be replaced
        // here, or every later call gets no session.
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        context.session = session;
    }
    void TearDown() override { CCT_EndSession(session); }

    // Names are indexed by slot order, and the Tuning slot is left empty, which is why no log ever
    // shows a tuning entry.
    CPageSet MakePages(std::vector<std::string>* log) {
        PageModels models;
        const char* names[] = {"status", "test", "coins", "sorting", "tuning", "channels"};
        for (std::size_t i = 0; i < kPageCount; ++i) {
            if (i != std::size_t(PageSlot::Tuning)) { // an unlanded page
                models[i] = std::make_unique<RecordingPage>(log, names[i]);
            }
        }
        return CPageSet(std::move(models));
    }

    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3",
                                        *devsim::validator::FindValidatorPreset("validator")};
    std::uint8_t session = 0xFF;
    PageContext context;
};

TEST_F(ValidatorDevice, IdentifiesEveryPreset) {
    for (const auto& preset : devsim::validator::ValidatorPresets()) {
        sim.ApplyPreset(preset);
        // Every preset is applied to the same open session, and the aux serial and program year
        // are expected to stay the same across all of them.
        const Identity id = Identify(session, 2000);
        ASSERT_TRUE(id.Ok()) << preset.name;
        EXPECT_EQ(*id.buildCode, preset.buildCode);
        EXPECT_EQ(*id.productCode, preset.productCode);
        EXPECT_EQ(*id.firmwareRevision, preset.firmwareRevision);
        EXPECT_EQ(id.firmwareVersion, ParseFirmwareVersion(preset.firmwareRevision));
        EXPECT_EQ(id.modelClass, GetModelClass(preset.productCode));
        EXPECT_EQ(id.aux->serial, 1234567u);
        EXPECT_EQ(id.aux->programYear, 2013u);
    }
    // This checks the base year on the session after the last preset has been applied.
    EXPECT_EQ(RequestBaseYear(session), 2000);
}

TEST_F(ValidatorDevice, MissingFirmwareRevisionStillIdentifiesButAuxFailureDoesNot) {
    sim.FailField("firmware");
    Identity id = Identify(session, 2000);
    EXPECT_TRUE(id.Ok());
    EXPECT_FALSE(id.firmwareRevision);
    EXPECT_FALSE(id.capabilities.secondOptionWord);
    sim.FailField("firmware", false);
    sim.FailField("aux");
    id = Identify(session, 2000);
    EXPECT_FALSE(id.Ok());
    sim.FailField("aux", false);
    // The stamp test below uses a 10-byte aux record; a 9-byte record must make identification
    // fail.
    sim.SetField("aux", std::vector<std::uint8_t>(9, 1)); // a short record is no record
    EXPECT_FALSE(Identify(session, 2000).Ok());
}

TEST_F(ValidatorDevice, PagesReadAndWriteInTheirOrdersGoingOnAfterAFailedPage) {
    std::vector<std::string> log;
    CPageSet pages = MakePages(&log);
    // The cast is valid because MakePages fills every slot except Tuning with a RecordingPage.
    static_cast<RecordingPage*>(pages.Model(PageSlot::Coins))->failRead = true;
    std::vector<PageSlot> progress;
    EXPECT_FALSE(pages.ReadAll(context, [&](PageSlot s) { progress.push_back(s); }));
    // Coins fails but Sorting, Channels and Test are still read, in the read order, which differs
    // from the write order checked below.
    EXPECT_EQ(log, (std::vector<std::string>{"read status", "read coins", "read sorting",
                                             "read channels", "read test"}));
    EXPECT_EQ(progress, std::vector<PageSlot>(kReadOrder.begin(), kReadOrder.end()));

    log.clear();
    static_cast<RecordingPage*>(pages.Model(PageSlot::Test))->failWrite = true;
    EXPECT_FALSE(pages.WriteAll(context, {}));
    EXPECT_EQ(log, (std::vector<std::string>{"write status", "write test", "write coins",
                                             "write sorting", "write channels"}));
    static_cast<RecordingPage*>(pages.Model(PageSlot::Test))->failWrite = false;
    static_cast<RecordingPage*>(pages.Model(PageSlot::Coins))->failRead = false;
    // Once the flags are cleared, both passes succeed, so an earlier failure does not stay in the
    // page set.
    EXPECT_TRUE(pages.ReadAll(context, {}));
    EXPECT_TRUE(pages.WriteAll(context, {}));
}

// The validator goes silent as the Coins page is written: nothing more is sent, and the pages
// not written whole are named, those that send nothing to this device left out.
TEST_F(ValidatorDevice, AWriteThatMeetsASilentDeviceNamesThePagesNotWritten) {
    std::vector<std::string> log;
    CPageSet pages = MakePages(&log);
    static_cast<RecordingPage*>(pages.Model(PageSlot::Sorting))->writes = false;
    std::vector<PageSlot> unwritten;
    EXPECT_FALSE(pages.WriteAll(
        context,
        [&](PageSlot s) {
            // The callback for Coins unplugs the simulator, so the Coins exchange meets silence
            // and Channels is never attempted.
            if (s == PageSlot::Coins) {
                sim.Unplug();
            }
        },
        &unwritten));
    // The device is put back on the line before the checks and before TearDown ends the session.
    sim.Replug();
    EXPECT_EQ(log, (std::vector<std::string>{"write status", "write test", "write coins"}));
    // Status and Test were written. Sorting is left out because it sends nothing.
    EXPECT_EQ(unwritten, (std::vector<PageSlot>{PageSlot::Coins, PageSlot::Channels}));
}

TEST_F(ValidatorDevice, ASilentDeviceEndsTheReadAfterOneFailedPageAndPoll) {
    std::vector<std::string> log;
    CPageSet pages = MakePages(&log);
    sim.Unplug();
    // Requests and the transcript are cleared, so HostBytes counts only what this read sends.
    sim.Slave().ClearRequests();
    sim.Front().ClearTranscript();
    EXPECT_FALSE(pages.ReadAll(context, {}));
    EXPECT_EQ(log, (std::vector<std::string>{"read status"}));
    // One failed page exchange and one failed poll, each with its retries: nothing more.
    sim.Replug();
    // The host sent at most 2 exchanges of 3 attempts of 5 bytes.
    EXPECT_LE(sim.Front().HostBytes().size(), 2u * 3u * 5u);
}

TEST_F(ValidatorDevice, StopEndsTheReadBeforeItsNextExchange) {
    std::vector<std::string> log;
    CPageSet pages = MakePages(&log);
    bool stop = false;
    context.stopRequested = [&] { return stop; };
    // The stop flag turns true when Coins is reported, so the read ends before the Sorting
    // exchange.
    EXPECT_FALSE(pages.ReadAll(context, [&](PageSlot s) { stop = s == PageSlot::Coins; }));
    EXPECT_EQ(log, (std::vector<std::string>{"read status", "read coins"}));
}

TEST_F(ValidatorDevice, ProgramDateStampKeepsTheRestAndClampsBlankDates) {
    sim.SetAuxiliaryData(12, 3, 13, 0, 0, 12, 0x01020304);
    ASSERT_TRUE(StampProgramDate(session, 2000, Date{3, 3, 2013}));
    // Day and month become 3 and 3, and the year byte becomes 13 (2013 − 2000). The two zero bytes
    // are raised to 1, and the later bytes are kept.
    EXPECT_EQ(sim.Field("aux"), (std::vector<std::uint8_t>{3, 3, 13, 1, 1, 12, 1, 2, 3, 4}));
    ASSERT_TRUE(StampProgramDate(session, 1900, Date{3, 3, 2013}));
    // With base year 1900, the same date gives a year byte of 2013 − 1900 = 113.
    EXPECT_EQ(sim.Field("aux")[2], 113);
    // A record of another length is not written back.
    sim.SetField("aux", {9, 9, 9});
    EXPECT_FALSE(StampProgramDate(session, 2000, Date{3, 3, 2013}));
    EXPECT_EQ(sim.Field("aux"), (std::vector<std::uint8_t>{9, 9, 9}));
    ASSERT_TRUE(StampDatabaseVersion(session, 2000, Date{24, 12, 2026}));
    // The year byte 26 is 2026 − 2000.
    EXPECT_EQ(sim.Field("db-version-ext"), (std::vector<std::uint8_t>{0, 0, 24, 12, 26}));
}

TEST_F(ValidatorDevice, TodayIsTheSystemsDate) {
    // The %-d and %-m formats drop zero padding, to match std::to_string; fgets keeps the newline,
    // which is why "\n" is appended below.
    FILE* pipe = ::popen("date +%-d/%-m/%Y", "r");
    ASSERT_NE(pipe, nullptr);
    char text[32] = {};
    ASSERT_NE(std::fgets(text, sizeof text, pipe), nullptr);
    ::pclose(pipe);
    const Date d = Today();
    EXPECT_EQ(std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year) +
                  "\n",
              text);
}

} // namespace
} // namespace qv4hd
