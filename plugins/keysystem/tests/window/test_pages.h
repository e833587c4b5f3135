// Small pages for testing the window's frame: each records every call the window and the
// reader page make on it (with the thread it came from) in one journal, and plays its part as
// the test says: whether reading, showing or loading succeeds, and what writing sends.
#pragma once

#include "protocol/ProtocolManager.h"
#include "model/KeySystemTextIds.h"
#include "ui/PluginSettings.h"
#include "ui/TLNPage.h"

#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace window_test {

class Journal {
public:
    void Add(const std::string& entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    std::vector<std::string> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // The entries that start with `prefix` (for example "read " or "show ").
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : Entries()) {
            if (e.rfind(prefix, 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// What a test page answers.
struct PageScript {
    bool reads = true;
    bool shows = true;
    bool loads = true;
    // Called by WriteToDevice with the manager the page was given.
    std::function<void(CProtocolManager&)> write;
};

template <class Base> class TestPage : public Base {
public:
    template <class... Args>
    TestPage(std::string name, Journal& journal, PageScript& script, Args&&... args)
        : Base(std::forward<Args>(args)...), name_(std::move(name)), journal_(journal),
          script_(script) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QString::fromStdString("test page: " + name_), this));
    }

    void SetDeviceData(const tolvane::CTLNDeviceData& data) override {
        Base::SetDeviceData(data);
        Note("data lines " + std::to_string(data.priceLines) + " columns " +
             std::to_string(data.blackListColumns));
    }
    void SetDeviceVersion(std::uint16_t fw, std::uint16_t date, std::uint16_t bugfix) override {
        Base::SetDeviceVersion(fw, date, bugfix);
        Note("version");
    }
    void SetCurrencyDecimals(std::uint8_t decimals) override { lastDecimals = decimals; }
    void SetOperatingMode(std::uint16_t mode) override { Note("mode " + std::to_string(mode)); }
    void InitPage() override { Note("init"); }
    bool ReadFromDevice(const tolvane::CTLNDeviceData&) override {
        Note(QThread::currentThread() == this->thread() ? "read ON UI THREAD" : "read");
        return script_.reads;
    }
    bool ShowPage() override {
        Note("show");
        this->setEnabled(true);
        return script_.shows;
    }
    bool WriteToDevice() override {
        Note("write");
        if (script_.write) {
            script_.write(*this->Device().manager);
        }
        return true;
    }
    void DisableControls() override {
        Note("disable");
        this->setEnabled(false);
    }
    void OnSelected() override { Note("selected"); }
    void EnableDeviceButtons(bool enable) override { Note(enable ? "buttons on" : "buttons off"); }
    bool LoadSettingsFile(const QString& path) override {
        Note("load " + path.toStdString());
        return script_.loads;
    }

    std::uint8_t lastDecimals = 0xFF;

protected:
    void Note(const std::string& what) {
        // "<what> <page>", so that a test can pick one kind of call across the pages.
        journal_.Add(what + " " + name_);
    }

private:
    std::string name_;
    Journal& journal_;
    PageScript& script_;
};

class TestModePage : public TestPage<tolvane::CTLNModePage> {
public:
    using TestPage::TestPage;
    std::uint32_t ReaderSerialInControl() override { return serialInControl; }
    std::uint32_t serialInControl = 0;
};

class TestPricePage : public TestPage<tolvane::CTLNPricePage> {
public:
    using TestPage::TestPage;
    void SetPriceManagement(std::uint32_t value) override {
        Note("price management " + std::to_string(value));
    }
};

class TestAuditPage : public TestPage<tolvane::CTLNAuditPage> {
public:
    using TestPage::TestPage;
    void SetReaderIdentity(std::uint32_t serial, std::uint32_t machine,
                           std::uint32_t bail) override {
        Note("identity " + std::to_string(serial) + " " + std::to_string(machine) + " " +
             std::to_string(bail));
    }
};

class TestKeyPage : public TestPage<tolvane::CTLNKeyPage> {
public:
    using TestPage::TestPage;
    void ShowKey() override { Note("show key"); }
    void ShowCodes(bool shown) override { Note(shown ? "codes shown" : "codes hidden"); }
    void EnableMdbKeyRead() override { Note("mdb"); }
};

// Every page, recording into one journal; `pages` holds the created pages by name.
struct TestPageSet {
    Journal journal;
    std::map<std::string, PageScript> scripts;
    TestModePage* mode = nullptr;
    TestPricePage* price = nullptr;
    TestPage<tolvane::CTLNPage>* blackList = nullptr;
    TestPage<tolvane::CTLNPage>* validators = nullptr;
    TestAuditPage* audit = nullptr;
    TestKeyPage* key = nullptr;

    tolvane::CTLNPageSet Factories() {
        tolvane::CTLNPageSet set;
        set.key = [this] { return key = new TestKeyPage("key", journal, scripts["key"]); };
        set.mode = [this] { return mode = new TestModePage("mode", journal, scripts["mode"]); };
        set.price = [this] {
            return price = new TestPricePage("price", journal, scripts["price"]);
        };
        set.blackList = [this] {
            return blackList = new TestPage<tolvane::CTLNPage>(
                       "blacklist", journal, scripts["blacklist"], tolvane::kBlackListPageTemplate);
        };
        set.validators = [this] {
            return validators =
                       new TestPage<tolvane::CTLNPage>("validators", journal, scripts["validators"],
                                                       tolvane::kValidatorPageTemplate);
        };
        set.audit = [this] {
            return audit = new TestAuditPage("audit", journal, scripts["audit"]);
        };
        return set;
    }
};

struct TestSettings : tolvane::IPluginSettings {
    tolvane::ProductionSettings production;
    bool ignore120 = false;
    int dialogRuns = 0;
    QWidget* dialogOwner = nullptr;

    tolvane::ProductionSettings Production() const override { return production; }
    bool Ignore120Prices() const override { return ignore120; }
    void RunSettingsDialog(QWidget* owner) override {
        ++dialogRuns;
        dialogOwner = owner;
    }
};

} // namespace window_test
