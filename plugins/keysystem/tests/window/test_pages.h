// Small pages for testing the window's frame: a test model per page records every call the
// poll cycle and the reader page's operations make on it (with the thread it came from), and a
// thin test page over it records what the window asks of the widget; both write into one
// journal and play their part as the test says: whether reading, showing or loading succeeds,
// and what writing sends.
#pragma once

#include "model/KeySystemTextIds.h"
#include "model/PageModel.h"
#include "protocol/ProtocolManager.h"
#include "ui/PluginSettings.h"
#include "ui/TLNPage.h"

#include <QApplication>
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
    // Appends under the lock, so models called from the poll thread and pages called on the UI
    // thread can share one journal.
    void Add(const std::string& entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    // Returns a copy taken under the lock, so a test can go through it while other threads keep
    // adding.
    std::vector<std::string> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // The entries that start with `prefix` (for example "read " or "show ").
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        // Filters a snapshot from Entries(); rfind(prefix, 0) == 0 matches only at the start, so
        // "read " picks both "read key" and "read ON UI THREAD key".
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
    // Mutable so that the const readers Entries and Starting can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// What a test page answers.
struct PageScript {
    // Every answer defaults to success, so a page the test leaves unscripted reads, shows, loads,
    // collects and writes without complaint.
    bool reads = true;
    bool shows = true;
    bool loads = true;
    bool collects = true;
    bool writes = true; // what WriteToDevice answers
    // Called by WriteToDevice with the manager the model was given.
    std::function<void(tolvane::CProtocolManager&)> write;
};

// Compares the calling thread with the application object's thread; a QApplication must exist,
// since instance() is dereferenced.
inline bool OnUiThread() {
    return QThread::currentThread() == QApplication::instance()->thread();
}

// Wraps any page model: the name, journal and script come first and the remaining arguments go to
// Base. Journal and script are held by reference, so both must outlive the model.
template <class Base> class TestModel : public Base {
public:
    template <class... Args>
    TestModel(std::string name, Journal& journal, PageScript& script, Args&&... args)
        : Base(std::forward<Args>(args)...), name_(std::move(name)), journal_(journal),
          script_(script) {}

    void SetReader(const tolvane::ReaderContext& reader) override {
        Base::SetReader(reader);
        // A context with no data lines is passed on to Base but leaves no entry.
        if (reader.priceLines != 0) {
            Note("data lines " + std::to_string(reader.priceLines) + " columns " +
                 std::to_string(reader.blackListColumns) + " firmware " +
                 std::to_string(reader.firmware));
        }
    }
    void SetCurrencyDecimals(std::uint8_t decimals) override {
        Base::SetCurrencyDecimals(decimals);
        // Recorded in a field rather than the journal; the 0xFF start lets a test tell a model
        // never given decimals from one given 0.
        lastDecimals = decimals;
    }
    // Base is not called: the mode is only recorded.
    void SetOperatingMode(std::uint16_t mode) override { Note("mode " + std::to_string(mode)); }
    bool ReadFromDevice(tolvane::CProtocolManager&) override {
        // The UI-thread marker lets a test catch device reads that run off the poll thread; the
        // result is the script's.
        Note(OnUiThread() ? "read ON UI THREAD" : "read");
        return script_.reads;
    }
    bool WriteToDevice(tolvane::CProtocolManager& manager) override {
        Note(OnUiThread() ? "write ON UI THREAD" : "write");
        // The script's callback runs before the answer is returned, so a test can act on the
        // device through the same manager the write got.
        if (script_.write) {
            script_.write(manager);
        }
        return script_.writes;
    }
    bool LoadSettingsFile(const std::string& path) override {
        // Base is not called, so no file is opened; the answer is the script's.
        Note("load " + path);
        return script_.loads;
    }

    std::atomic<std::uint8_t> lastDecimals{0xFF};

protected:
    // For example Note("read") on the page named "key" adds "read key".
    void Note(const std::string& what) {
        // "<what> <page>", so that a test can pick one kind of call across the pages.
        journal_.Add(what + " " + name_);
    }

private:
    std::string name_;
    Journal& journal_;
    PageScript& script_;
};

class TestPriceModel : public TestModel<tolvane::CPriceModel> {
public:
    using TestModel::TestModel;
    // Records the value instead of passing it to CPriceModel.
    void SetPriceManagement(std::uint32_t value) override {
        Note("price management " + std::to_string(value));
    }
};

class TestAuditModel : public TestModel<tolvane::CAuditModel> {
public:
    using TestModel::TestModel;
    // Records the three numbers in order instead of passing them to CAuditModel.
    void SetReaderIdentity(std::uint32_t serial, std::uint32_t machine,
                           std::uint32_t bail) override {
        Note("identity " + std::to_string(serial) + " " + std::to_string(machine) + " " +
             std::to_string(bail));
    }
};

// A page widget with one label naming it, laid out in a layout parented to the widget, so the
// widget owns both.
template <class Base> class TestPage : public Base {
public:
    template <class... Args>
    TestPage(std::string name, Journal& journal, PageScript& script, Args&&... args)
        : Base(std::forward<Args>(args)...), name_(std::move(name)), journal_(journal),
          script_(script) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QString::fromStdString("test page: " + name_), this));
    }

    void InitPage() override { Note("init"); }
    bool ShowPage() override {
        Note("show");
        // The widget is enabled whatever the script answers; only DisableControls turns it off
        // again.
        this->setEnabled(true);
        return script_.shows;
    }
    bool CollectEdits() override {
        Note("collect");
        // Only when the page's model is a mode model does the control's serial go into its values;
        // other pages just record and answer.
        if (auto* mode = dynamic_cast<tolvane::CModeModel*>(this->Model())) {
            mode->Values().readerSerial = serialInControl;
        }
        return script_.collects;
    }
    void DisableControls() override {
        Note("disable");
        this->setEnabled(false);
    }
    void OnSelected() override { Note("selected"); }
    void EnableDeviceButtons(bool enable) override { Note(enable ? "buttons on" : "buttons off"); }

    // The mode page's reader serial number as its control holds it.
    std::uint32_t serialInControl = 0;

protected:
    void Note(const std::string& what) { journal_.Add(what + " " + name_); }

private:
    std::string name_;
    Journal& journal_;
    PageScript& script_;
};

class TestKeyPage : public TestPage<tolvane::CTLNKeyPage> {
public:
    using TestPage::TestPage;
    void ShowKey() override { Note("show key"); }
    void ShowCodes(bool shown) override { Note(shown ? "codes shown" : "codes hidden"); }
    void EnableMdbKeyRead() override { Note("mdb"); }
};

// Every page, recording into one journal; the models and pages are kept by name once made.
struct TestPageSet {
    // scripts[name] inserts a default script the first time a name is used; std::map keeps the
    // references the models and pages hold valid as more names are added.
    Journal journal;
    std::map<std::string, PageScript> scripts;
    // Each pointer stays nullptr until the window runs the matching factory, then points at what
    // it made.
    TestModel<tolvane::CKeyModel>* keyModel = nullptr;
    TestModel<tolvane::CModeModel>* modeModel = nullptr;
    TestPriceModel* priceModel = nullptr;
    TestModel<tolvane::CPageModel>* blackListModel = nullptr;
    TestModel<tolvane::CPageModel>* validatorsModel = nullptr;
    TestAuditModel* auditModel = nullptr;
    TestKeyPage* key = nullptr;
    TestPage<tolvane::CTLNPage>* mode = nullptr;

    // The factory of one page: its test model of type `Model` and a test page over it.
    template <class Model, class... ModelArgs>
    tolvane::CTLNPageFactory Factory(const std::string& name, Model** made, std::uint32_t page,
                                     ModelArgs... modelArgs) {
        tolvane::CTLNPageFactory f;
        // Captures the name, the out-pointer and the model arguments by copy; `made` points into
        // this set, which must outlive the factories. For example Factory("price", &priceModel,
        // ...) makes priceModel point at the price page's model once the window builds it.
        f.model = [this, name, made, modelArgs...] {
            auto model = std::make_unique<Model>(name, journal, scripts[name], modelArgs...);
            *made = model.get();
            return std::unique_ptr<tolvane::CPageModel>(std::move(model));
        };
        // Every page here is a plain TestPage; only the one named "mode" is also kept in `mode`.
        f.page = [this, name, page](tolvane::CPageModel& model) -> tolvane::CTLNPage* {
            auto* p = new TestPage<tolvane::CTLNPage>(name, journal, scripts[name], page, &model);
            if (name == "mode") {
                mode = p;
            }
            return p;
        };
        return f;
    }

    tolvane::CTLNPageSet Factories() {
        using tolvane::PageSlot;
        tolvane::CTLNPageSet set;
        set.pages[PageSlot::Key] = Factory("key", &keyModel, tolvane::kKeyPageTemplate);
        // Replaces the generic page maker for the key slot with a TestKeyPage; the static_cast
        // relies on this slot's model being the TestModel<CKeyModel> made by the factory just
        // above.
        set.pages[PageSlot::Key].page = [this](tolvane::CPageModel& model) -> tolvane::CTLNPage* {
            return key = new TestKeyPage("key", journal, scripts["key"],
                                         static_cast<tolvane::CKeyModel&>(model));
        };
        set.pages[PageSlot::Mode] = Factory("mode", &modeModel, tolvane::kModePageTemplate);
        set.pages[PageSlot::Price] = Factory("price", &priceModel, tolvane::kPricePageTemplate);
        set.pages[PageSlot::BlackList] =
            Factory("blacklist", &blackListModel, tolvane::kBlackListPageTemplate,
                    tolvane::PageSlot::BlackList);
        set.pages[PageSlot::Validators] =
            Factory("validators", &validatorsModel, tolvane::kValidatorPageTemplate,
                    tolvane::PageSlot::Validators);
        set.pages[PageSlot::Audit] = Factory("audit", &auditModel, tolvane::kAuditPageTemplate);
        return set;
    }
};

// Plugin settings served from public fields the test sets beforehand.
struct TestSettings : tolvane::IPluginSettings {
    tolvane::ProductionSettings production;
    bool ignore120 = false;
    std::string reportTemplate;
    int dialogRuns = 0;
    QWidget* dialogOwner = nullptr;

    tolvane::ProductionSettings Production() const override { return production; }
    bool Ignore120Prices() const override { return ignore120; }
    std::string ReportTemplatePath() const override { return reportTemplate; }
    void RunSettingsDialog(QWidget* owner) override {
        // No dialog is shown: the call is counted and its owner kept, so a test can check it
        // happened and on which widget.
        ++dialogRuns;
        dialogOwner = owner;
    }
};

} // namespace window_test
