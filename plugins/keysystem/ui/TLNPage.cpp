// Default behaviour of the key-system pages, and the pages' registration.
#include "ui/TLNPage.h"

#include "model/KeySystemTextIds.h"
#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

// Filled while the plug-in is loaded (static registrations), read-only afterwards.
CTLNPageSet& Registered() {
    // A function-local static is built on its first call, so the static CTLNPageRegistration
    // objects in the pages' own sources can fill it whatever order the plug-in's statics are
    // initialised in.
    static CTLNPageSet set;
    return set;
}

} // namespace

CTLNPage::CTLNPage(std::uint32_t templateId, CPageModel* model)
    : templateId_(templateId), model_(model) {
    SetAsChildPage();
}

CTLNPage::~CTLNPage() = default;

CTolvaneNewDialog* CTLNPage::Window() const {
    // Walks up the parent chain to the first CTolvaneNewDialog, so a page nested in the reader
    // page's tab holder still finds the window; a page with no such ancestor gets null.
    for (QObject* p = parent(); p != nullptr; p = p->parent()) {
        if (auto* window = qobject_cast<CTolvaneNewDialog*>(p)) {
            return window;
        }
    }
    return nullptr;
}

void CTLNPage::WithModel(std::function<void()> work) {
    // The same path with no next step: an empty function, which WithModelThen skips.
    WithModelThen([work = std::move(work)] {
        work();
        return std::function<void()>();
    });
}

void CTLNPage::WithModelThen(std::function<std::function<void()>()> work) {
    CTolvaneNewDialog* window = Window();
    // Without a window there is no token to wait for: the work, the noting of unshown values and
    // the next step run at once, in the same order as with a window.
    if (window == nullptr) {
        const std::function<void()> next = work();
        NoteUnshownValues();
        if (next) {
            next();
        }
        return;
    }
    // Counted before the wait so that ModelWorkWaiting reports this work while the token is held
    // elsewhere; the count drops as soon as the work starts.
    ++modelWorkWaiting_;
    window->WhenBusTaken([this, window, work = std::move(work)] {
        --modelWorkWaiting_;
        const std::function<void()> next = work();
        // The work may have changed what the model writes beyond the controls (a dialog).
        NoteUnshownValues();
        // The token goes back before `next` runs, so a next step that takes the token for a
        // command does not wait on this work.
        window->ReleaseBus();
        if (next) {
            next();
        }
    });
}

void CTLNPage::NoteUnshownValues() {
    // The reader page has no model: its unshown values stay empty, and only its controls count
    // toward unwritten edits.
    unshown_ = model_ != nullptr ? QString::fromStdString(model_->UnshownValues()) : QString();
}

QString CTLNPage::FieldName(const FieldPlace&) const {
    return {};
}

void CTLNPage::FocusField(const FieldRefusal& refusal) {
    if (QWidget* field = uikit::FindControl(this, refusal.control)) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

QString CTLNPage::RefusalText(const FieldRefusal& refusal) const {
    const QString range =
        Text(kIdsEnterNumber)
            .arg(QString::fromStdString(refusal.minimum), QString::fromStdString(refusal.maximum));
    const QString field = FieldName(refusal);
    // The default FieldName returns empty, so a page that does not override it shows only the
    // range message.
    if (field.isEmpty()) {
        return range;
    }
    return Text(kIdsRefusedEntry).arg(Text(ReaderPageTitleId(refusal.page)), field, range);
}

void CTLNPage::ShowRefusal(const FieldRefusal& refusal) {
    uikit::MessageBox(this, RefusalText(refusal), uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    // The message box returns only when dismissed, so the focus lands on the field after the user
    // has read the message.
    FocusField(refusal);
}

void CTLNPage::InitPage() {}

void CTLNPage::FollowReaderSizes() {}

bool CTLNPage::ShowPage() {
    return true;
}

bool CTLNPage::CollectEdits() {
    return true;
}

void CTLNPage::DisableControls() {}

void CTLNPage::EnableAsShown() {
    // The result of ShowPage is ignored here: with no ShowPages loop to stop, false changes
    // nothing.
    ShowPage();
}
void CTLNPage::OnSelected() {}
void CTLNPage::EnableDeviceButtons(bool) {}

CTLNKeyPage::CTLNKeyPage(CKeyModel& model) : CTLNPage(kKeyPageTemplate, &model) {}
void CTLNKeyPage::ShowKey() {}
void CTLNKeyPage::ShowCodes(bool) {}
void CTLNKeyPage::EnableMdbKeyRead() {}

CTLNPageRegistration::CTLNPageRegistration(PageSlot slot, CTLNPageFactory factory) {
    // A second registration for the same slot replaces the first.
    Registered().pages[slot] = std::move(factory);
}

CTLNPageSet LandedPages() {
    // A copy: the window gets its own set, and the registered set stays as it was filled.
    return Registered();
}

} // namespace tolvane
