// Default behaviour of the change-giver pages, their registration, and the control state the
// pages compare to tell whether they hold changes.
#include "ui/KGPage.h"

#include "pluginsupport_ui/UnwrittenEdits.h"

namespace cambiora {
namespace {

// Filled while the plug-in is loaded (static registrations), read-only afterwards.
CKGPageSet& Registered() {
    static CKGPageSet set;
    return set;
}

} // namespace

std::uint32_t PageTabTextId(KGPageSlot slot) {
    return 115 + static_cast<std::uint32_t>(slot);
}

std::uint32_t PageTemplateId(KGPageSlot slot) {
    constexpr std::array<std::uint32_t, kKGPageCount> kTemplates = {14003, 14004, 14005,
                                                                    14007, 14006, 14008};
    return kTemplates.at(static_cast<std::size_t>(slot));
}

CKGPage::CKGPage(KGPageSlot slot) : slot_(slot) {
    SetAsChildPage();
}

CKGPage::~CKGPage() = default;

void CKGPage::ImageToControls() {}

bool CKGPage::ControlsToImage() {
    return true;
}

void CKGPage::ShowChangedFields(const KGChangedFields&) {}

bool CKGPage::HoldsChanges() const {
    return pluginsupport::CaptureControlState(this) != shown_;
}

void CKGPage::RememberShownValues() {
    shown_ = pluginsupport::CaptureControlState(this);
}

CKGPageRegistration::CKGPageRegistration(KGPageSlot slot, CKGPageFactory factory) {
    Registered().pages[slot] = std::move(factory);
}

CKGPageSet LandedPages() {
    return Registered();
}

} // namespace cambiora
