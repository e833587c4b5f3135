// The pages of the key-system window: thin widgets, each showing one page model (model/) and
// collecting the user's edits into it. A page reads and writes nothing itself: the window's
// poll cycle and commands do that on worker threads through the models.
//
// Six pages plug in: the transponder-key page (a top page beside the reader page) and the
// reader's mode, price, black-list, validator and audit pages. A page registers itself beside
// its model (CTLNPageRegistration in the page's own source); a page that is not part of the
// build is simply absent: its tab is not shown and the aggregate operations pass it by.
//
// Threads: every entry point runs on the user-interface thread, and ShowPage and CollectEdits
// only while the window holds its bus token for that thread (after a reload, or at the start
// of a command), so no worker touches the model meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "model/PageModel.h"
#include "pluginsupport_ui/UnwrittenEdits.h"
#include "uikit/dialog.h"

namespace tolvane {

class CTolvaneNewDialog;

class CTLNPage : public uikit::CDialog {
    Q_OBJECT
public:
    // `templateId` names the page's texts in the plug-in's tables; `model` (not owned) is the
    // page's model, null for the reader page.
    CTLNPage(std::uint32_t templateId, CPageModel* model);
    ~CTLNPage() override;

    std::uint32_t TemplateId() const { return templateId_; }
    CPageModel* Model() const { return model_; }

    // Builds the page's controls again for the sizes in the model's reader context.
    virtual void InitPage();
    // Shows what the model holds and enables the controls as the reader's kind and mode allow.
    // False stops the reader page's ShowPages at this page.
    virtual bool ShowPage();
    // Moves the controls' values into the model, showing the page's own validation messages;
    // false when a value was refused (the page is then not written).
    virtual bool CollectEdits();
    virtual void DisableControls();
    // Enables the controls as ShowPage does, but keeps what they show (edits not written).
    // By default the page shows its model again: a page whose edits live in its model.
    virtual void EnableAsShown();
    // The controls, and the model's values no control shows, now hold what the reader holds
    // (after a read, or written). Called while no worker touches the model.
    void RememberShownValues() {
        NoteUnshownValues();
        shown_.Remember(this, unshown_);
    }
    // True when the controls show, or the model holds beyond them, something other than what
    // the reader held last.
    bool HoldsUnwrittenEdits() const { return shown_.Differ(this, unshown_); }
    // The sizes in the model's reader context may have changed (a mode file or another mode
    // handed over): rebuilds what depends on them, keeping what is typed where it still fits.
    virtual void FollowReaderSizes();
    // The page became the selected tab.
    virtual void OnSelected();
    // Disables (false) or enables again (true) the buttons that act on the reader while the
    // poll cycle reads a key (black-list and audit pages).
    virtual void EnableDeviceButtons(bool enable);

    // The key-system window the page is in (none in a test without one).
    CTolvaneNewDialog* Window() const;
    // How many of the page's model reads still wait for the token (WithModel below).
    int ModelWorkWaiting() const { return modelWorkWaiting_; }

    // A field of this page: its name as the page shows it ("Cash, line 3"; empty where the
    // page does not know the field); and the field focused.
    virtual QString FieldName(const FieldPlace& place) const;
    virtual void FocusField(const FieldRefusal& refusal);
    // The range message naming this page and the field, with the field focused afterwards.
    void ShowRefusal(const FieldRefusal& refusal);
    QString RefusalText(const FieldRefusal& refusal) const;

protected:
    // Runs `work` on this thread with the window's bus token, so no worker touches the model
    // meanwhile (at once without a window).
    void WithModel(std::function<void()> work);
    // As WithModel; what `work` returns (may be empty) runs on this thread once the token has
    // been given back: a next step that asks the user, or takes the token for a command.
    void WithModelThen(std::function<std::function<void()>()> work);

    // Takes the model's values that no control shows, as they are now (with the token held:
    // no worker touches the model); HoldsUnwrittenEdits compares them without the model.
    void NoteUnshownValues();

private:
    std::uint32_t templateId_;
    CPageModel* model_;
    int modelWorkWaiting_ = 0;
    pluginsupport::CShownValues shown_;
    QString unshown_; // the model's values no control shows, as last noted
};

class CTLNKeyPage : public CTLNPage {
    Q_OBJECT
public:
    explicit CTLNKeyPage(CKeyModel& model);
    CKeyModel& KeyModel() const { return static_cast<CKeyModel&>(*Model()); }
    // Shows the key in the model's image.
    virtual void ShowKey();
    // true: codes in clear and "Write on Key!" enabled; false: codes hidden, writing disabled.
    virtual void ShowCodes(bool shown);
    // A legacy reader in MDB mode: enables "Read Key (MDB)".
    virtual void EnableMdbKeyRead();
};

// How a page is made: its model, and its widget over that model.
struct CTLNPageFactory {
    using PageMaker = std::function<CTLNPage*(CPageModel& model)>;
    std::function<std::unique_ptr<CPageModel>()> model;
    PageMaker page;
};

// The pages a window is built with, by slot; a slot without a factory leaves that page out.
struct CTLNPageSet {
    std::map<PageSlot, CTLNPageFactory> pages;
};

// Put in a page's source as a static object, it adds the page to LandedPages().
class CTLNPageRegistration {
public:
    CTLNPageRegistration(PageSlot slot, CTLNPageFactory factory);
};

// The pages this plug-in has: those that registered themselves.
CTLNPageSet LandedPages();

} // namespace tolvane
