/*
 * Keeps the page registry, an array of factories indexed by PageSlot. Static CQV7PageRegistration
 * objects fill it, RegisteredPages reads it, and CScopedPages swaps it out for its own lifetime. A
 * page's show and clear both go through the virtual EnableControls and then repaint.
 */
#include "ui/QV7Page.h"

#include <QWidget>

#include "uikit/owned_windows.h"

namespace qv4hd {

namespace {
// A function-local static is built on first use, so registration objects in other files can fill
// it during their own static initialisation.
std::array<PageFactory, kPageCount>& Registry() {
    static std::array<PageFactory, kPageCount> pages;
    return pages;
}
} // namespace

CQV7Page::CQV7Page(QWidget* parent) : uikit::CDialog(parent) {}

void CQV7Page::ClearPage() {
    EnableControls(false);
    update();
}

void CQV7Page::ShowPage(const CQV7PageModel& values) {
    EnableControls(true);
    ShowValues(values);
    update();
}

bool CQV7Page::CollectEdits(CQV7PageModel&) {
    return true;
}

void CQV7Page::EnableControls(bool enable) {
    // Not a dialog or message box opened over the page: it stays answerable.
    uikit::EnableControlsIn(this, enable);
}

void CQV7Page::ShowValues(const CQV7PageModel&) {}

CQV7PageRegistration::CQV7PageRegistration(PageSlot slot, PageFactory factory) {
    Registry()[std::size_t(slot)] = std::move(factory);
}

const std::array<PageFactory, kPageCount>& RegisteredPages() {
    return Registry();
}

// The current registry is copied before it is replaced and the destructor puts that copy back, so
// nested scopes unwind in reverse order.
CScopedPages::CScopedPages(std::array<PageFactory, kPageCount> pages) : previous_(Registry()) {
    Registry() = std::move(pages);
}

CScopedPages::~CScopedPages() {
    Registry() = previous_;
}

} // namespace qv4hd
