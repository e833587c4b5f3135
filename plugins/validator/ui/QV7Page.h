// The widget side of a validator page: a thin child dialog over its model, and the
// registration through which a page joins the window (no central list).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "files/ChannelRecord.h"
#include "model/PageModel.h"
#include "uikit/dialog.h"

namespace qv4hd {

class CQV7MainDialog;

class CQV7Page : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CQV7Page(QWidget* parent = nullptr);

    // Disables every control (device not identified, not read, or being written).
    void ClearPage();
    // Enables the controls as the page's rules allow and shows `values`.
    void ShowPage(const CQV7PageModel& values);
    // Moves the controls into `model` (the window holds the device lock); false: the page's
    // own message was shown and the page is not written.
    virtual bool CollectEdits(CQV7PageModel& model);
    // The page's own enabling rules.
    virtual void EnableControls(bool enable);
    // Ends whatever the page runs on its own (auto updates, teach, measurements) without
    // waiting for a worker that is inside an exchange: a command that needs the device waits
    // for the device lock instead.
    virtual void StopActivities() {}
    // For the window's close, on this thread: the page stops what it runs and hands back what
    // is left to do off this thread (its workers joined, a last exchange), touching no widget.
    virtual std::function<void()> CloseWork() { return {}; }
    // Shows channel `channel` (1..64) as the window's Channels model re-read it after another
    // page changed it in the device (nothing: the read failed): for the page that shows the
    // channels.
    virtual void ShowChannel(std::uint8_t /*channel*/,
                             const std::optional<ChannelRecord>& /*record*/) {}

    // The window's values (identification, the Status page's settings); ContextChanged follows.
    void SetContext(const PageContext& context) {
        context_ = context;
        ContextChanged();
    }
    const PageContext& Context() const { return context_; }
    void SetWindow(CQV7MainDialog* window) { window_ = window; }
    CQV7MainDialog* Window() const { return window_; }

protected:
    virtual void ShowValues(const CQV7PageModel& values);
    // A page whose controls follow the window's values re-applies them here.
    virtual void ContextChanged() {}

private:
    PageContext context_;
    CQV7MainDialog* window_ = nullptr;
};

struct PageFactory {
    std::function<std::unique_ptr<CQV7PageModel>()> model;
    std::function<CQV7Page*(QWidget* parent)> page;
};

// Registers the page of one slot for every window made afterwards (one static object in the
// page's .cpp).
class CQV7PageRegistration {
public:
    CQV7PageRegistration(PageSlot slot, PageFactory factory);
};

// The registered pages; a slot without registration has no factory.
const std::array<PageFactory, kPageCount>& RegisteredPages();
// Replaces the registrations for the lifetime of the object (tests).
class CScopedPages {
public:
    explicit CScopedPages(std::array<PageFactory, kPageCount> pages);
    ~CScopedPages();

private:
    std::array<PageFactory, kPageCount> previous_;
};

} // namespace qv4hd
