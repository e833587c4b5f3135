// The Status page's device side: reads and writes the option words and the settings around
// them on the window's session (the caller holds the device lock). No Qt.
#pragma once

#include <memory>

#include "model/PageModel.h"
#include "model/StatusOptions.h"

namespace qv4hd {

class CQV7StatusModel : public CQV7PageModel {
public:
    // Every step, even after a failed one; true when all succeeded.
    bool ReadFromDevice(const PageContext& context) override;
    bool WriteToDevice(const PageContext& context) override;
    std::unique_ptr<CQV7PageModel> Clone() const override {
        return std::make_unique<CQV7StatusModel>(*this);
    }
    // Operating mode, duty cycle, "64 Coins / 8 Paths" and the Tot 2x state.
    void ShareSettings(PageContext& context) const override;

    StatusValues values;
    // Set by a write that changed the operating mode (everything is to be read anew); a read
    // clears it.
    bool refreshWanted = false;
    // The last write's T-variant bits were inconsistent (the page says so).
    bool inconsistent = false;

    // The status commands behind the page's buttons, each one exchange (device lock held).
    bool UpdateCommsStatus(std::uint8_t session);
    bool ResetCommsStatus(std::uint8_t session); // clears, then reads the counters again
    bool UpdateDeviceStatus(std::uint8_t session);
    bool SetMasterInhibit(std::uint8_t session);
    bool GetMasterInhibit(std::uint8_t session);
};

} // namespace qv4hd
