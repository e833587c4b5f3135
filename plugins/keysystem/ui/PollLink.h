// The key-system window as its poll cycle sees it: reader work is done right here on the worker
// thread, into the page models; everything to show is queued to the window's thread, which gives the bus token back
// where the token passes with the call.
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
    void ShowReload(const ReloadResult& result) override;
    void KeyReadStarting() override;
    void ShowKeyRead(bool ok) override;
    void ShowKeyLeft() override;
    void EnableMdbKeyRead() override;

private:
    CTolvaneNewDialog& window_;
    uikit::CUiBridge bridge_;
};

} // namespace tolvane
