// The pages of the change-giver window: thin widgets that move values between their controls
// and the window's one configuration image. No page holds a copy of the image; each reaches it
// (and its sibling pages) through its window.
//
// Six pages plug in, in a fixed order: Status, Protocols, Notes/CashLess, Coins, Prices, Tubes.
// A page registers itself in its own source (CKGPageRegistration); a page that is not part of
// the build is simply absent: its tab is not shown and the window's operations pass it by.
//
// User-interface thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include <QStringList>

#include "model/PageChanges.h"
#include "model/PageSlots.h"

#include "uikit/dialog.h"

namespace cambiora {

class CKGMainDialog;

// The string id of a page's tab text and the dialog template id of its texts.
std::uint32_t PageTabTextId(KGPageSlot slot);
std::uint32_t PageTemplateId(KGPageSlot slot);

class CKGPage : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CKGPage(KGPageSlot slot);
    ~CKGPage() override;

    KGPageSlot Slot() const { return slot_; }
    std::uint32_t TemplateId() const { return PageTemplateId(slot_); }

    // The window the page belongs to; set by the window once it has made all its pages.
    void SetMainWindow(CKGMainDialog* window) { window_ = window; }
    CKGMainDialog* MainWindow() const { return window_; }

    // Shows the values of the window's image in the controls.
    virtual void ImageToControls();
    // Stores the controls' values into the window's image, through the page's data exchange:
    // a value that fails its check is reported with the exchange's message, the exchange of
    // the page stops there (that value and the ones after it keep what the image had) and the
    // result is false. True when every value was taken.
    virtual bool ControlsToImage();
    // Shows again the fields another page's rule just rewrote in the image, and nothing else:
    // what the user typed elsewhere on this page stays.
    virtual void ShowChangedFields(const KGChangedFields& changed);

    // True when a control no longer shows what it showed after the window last filled the
    // pages: the page holds changes that are not in the image yet.
    virtual bool HoldsChanges() const;
    // Called by the window after it filled the pages: what the controls show now is the image.
    void RememberShownValues();
    // What the page remembers as shown, and that put back: a store for a write that did not
    // happen leaves the page's edits unsaved, as they were before it.
    const QStringList& RememberedValues() const { return shown_; }
    void PutBackRemembered(const QStringList& shown) { shown_ = shown; }
    // The window put its image back as it was before a store for a write that did not happen.
    virtual void ImagePutBack() {}

private:
    const KGPageSlot slot_;
    CKGMainDialog* window_ = nullptr;
    QStringList shown_;
};

// How a page is made, given its window.
using CKGPageFactory = std::function<CKGPage*(CKGMainDialog& window)>;

// The pages a window is built with, by slot; a slot without a factory leaves that page out.
struct CKGPageSet {
    std::map<KGPageSlot, CKGPageFactory> pages;
};

// Put in a page's source as a static object, it adds the page to LandedPages().
class CKGPageRegistration {
public:
    CKGPageRegistration(KGPageSlot slot, CKGPageFactory factory);
};

// The pages this plug-in has: those that registered themselves.
CKGPageSet LandedPages();

} // namespace cambiora
