// The key-system window as its poll cycle sees it: reader work is done right here on the worker
// thread, into the page models; everything to show is queued to the window's thread. Where the
// bus token passes with the call, its hold goes in the queued closure: the window gives it back
// once it has shown the result, and a closure the window's close drops gives it back as it goes.
#pragma once

#include "model/PollCycle.h"
#include "uikit/ui_bridge.h"

namespace tolvane {

class CTolvaneNewDialog;

class PollLink : public IPollTarget {
public:
    PollLink(CTolvaneNewDialog& window, const uikit::CUiBridge& bridge);

    bool ReadPages(const ReloadResult& reader) override;
    CTransponderBanks* KeyImage() override;
    void ApplyCurrencyDecimals(std::uint8_t decimals) override;
    void ShowPollMode(std::uint16_t mode) override;
    void ShowPingOk() override;
    void ShowPingLost() override;
    bool JudgesPageEdits() const override { return true; }
    void ShowReload(const ReloadResult& result, CBusToken::CHold token) override;
    void KeyReadStarting() override;
    void ShowKeyRead(bool ok, CBusToken::CHold token) override;
    void ShowKeyLeft() override;
    void EnableMdbKeyRead() override;

private:
    CTolvaneNewDialog& window_;
    uikit::CUiBridge bridge_;
};

} // namespace tolvane
