// The pages against the poll worker: while the worker reads every page's model back from a
// ModBus reader simulator again and again (as it does after a write, or when the reader answers
// again after a lost ping), the user-interface thread greys the pages as the window does when
// the ping is lost, a command starts or the window closes. None of that may read a model the
// worker is writing: built with ThreadSanitizer this test reports every such read.
#include "window_fixture.h"

#include "model/ModeModel.h"
#include "model/PollCycle.h"
#include "model/PriceModel.h"
#include "model/ReaderModels.h"
#include "model/ValidatorModel.h"
#include "ui/ModePage.h"
#include "ui/PricePage.h"
#include "ui/ValidatorPage.h"
#include "uikit/resources.h"

#include <pluginsupport/PollWorker.h>

#include <QPushButton>

#include <atomic>
#include <memory>

namespace window_test {
namespace {

using namespace std::chrono_literals;
using tolvane::CReaderModels;
using tolvane::CTLNPage;

// The window's side of the poll cycle, without a window: the pages' models are read under the
// token, and every reload is asked for again at once, so the worker keeps writing them.
class ReloadingTarget : public tolvane::IPollTarget {
public:
    ReloadingTarget(CReaderModels& models, tolvane::CReaderSession& session)
        : models_(models), session_(session) {}
    void SetCycle(tolvane::CPollCycle* cycle) { cycle_ = cycle; }

    std::atomic<int> reloads{0};
    std::atomic<int> readsFailed{0};

    bool ReadPages(const tolvane::ReloadResult& reader) override {
        models_.SetReader(tolvane::MakeReaderContext(session_.DeviceKind(), reader));
        const bool ok = models_.ReadAllFromDevice(session_.Manager());
        if (!ok) {
            ++readsFailed;
        }
        return ok;
    }
    CTransponderBanks* KeyImage() override { return &models_.KeyImage(); }
    void ApplyCurrencyDecimals(std::uint8_t decimals) override {
        models_.SetCurrencyDecimals(decimals);
    }
    void ShowPollMode(std::uint16_t) override {}
    void ShowPingOk() override {}
    void ShowPingLost() override {}
    void ShowReload(const tolvane::ReloadResult&, pluginsupport::CBusToken::CHold token) override {
        cycle_->pagesLoaded = false;
        ++reloads;
        token.Release();
    }
    void KeyReadStarting() override {}
    void ShowKeyRead(bool, pluginsupport::CBusToken::CHold token) override { token.Release(); }
    void ShowKeyLeft() override {}
    void EnableMdbKeyRead() override {}

private:
    CReaderModels& models_;
    tolvane::CReaderSession& session_;
    tolvane::CPollCycle* cycle_ = nullptr;
};

class PageReadRaceTest : public WindowTest {};

TEST_F(PageReadRaceTest, GreyingThePagesReadsNoModelTheWorkerWrites) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetRegister(reader_map::kPriceManagement, 1);
    CRS232Handler* port = OpenReaderPort(tolvane::kDeviceModBus);
    ASSERT_NE(port, nullptr);
    tolvane::CReaderSession session(tolvane::kDeviceModBus, std::unique_ptr<CRS232Handler>(port));

    CReaderModels models;
    auto mode = std::make_unique<tolvane::CModeDialogModel>();
    auto price = std::make_unique<tolvane::CPriceDialogModel>();
    auto validators = std::make_unique<tolvane::CValidatorDialogModel>();
    tolvane::CTLNReaderTabDialog_ModeDialog modePage(*mode);
    tolvane::CTLNReaderTabDialog_PriceDialog pricePage(*price);
    tolvane::CTLNReaderTabDialog_ValidatorDialog validatorPage(*validators);
    models.Add(std::move(mode));
    models.Add(std::move(price));
    models.Add(std::move(validators));
    CTLNPage* pages[] = {&modePage, &pricePage, &validatorPage};

    ReloadingTarget target(models, session);
    tolvane::CPollCycle cycle(tolvane::kDeviceModBus, session.Manager(), session.Token(), target);
    target.SetCycle(&cycle);
    pluginsupport::CPollWorker worker([&cycle] {
        cycle.RunOnce();
        return 1ms;
    });
    worker.Start();

    // The pages show the first reload, with the token, as the window shows them.
    ASSERT_TRUE(WaitFor([&] { return target.reloads >= 1; }, kPagesReadLimitMs));
    ASSERT_TRUE(session.Token().TakeWithin(std::chrono::milliseconds(kPagesReadLimitMs)));
    for (CTLNPage* page : pages) {
        page->ShowPage();
    }
    session.Token().Release();
    QWidget* save = uikit::FindControl(&modePage, tolvane::mode_page::kSave);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled()) << "the pages show the reader's values";

    // Grey the pages over and over while the worker reloads their models.
    const int seen = target.reloads;
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kPagesReadLimitMs);
    while (target.reloads < seen + 3 && std::chrono::steady_clock::now() < limit) {
        for (CTLNPage* page : pages) {
            page->DisableControls();
        }
    }
    worker.Stop();
    EXPECT_GE(target.reloads, seen + 3) << "the worker went on reloading the pages";
    EXPECT_EQ(target.readsFailed, 0);

    for (const CTLNPage* page : pages) {
        for (const QPushButton* button : page->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(page)) {
                EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
            }
        }
    }
    uikit::test::SaveScreenshot(&pricePage, "keysystem_page_read_race_greyed");
}

} // namespace
} // namespace window_test
