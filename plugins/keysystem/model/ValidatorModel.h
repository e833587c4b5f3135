// The validator page's model: how the reader drives the coin validator and the notes reader,
// and the value of each coin and note channel; their read from and write to the reader for
// each reader kind and mode; the validator settings file. Channel values are exact integers in
// reader units beside the currency's decimals. No Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/ValidatorValues.h"
#include "model/PageModel.h"

namespace tolvane {

// Which sides of the page the reader's kind and mode use.
struct ValidatorEnabling {
    bool coins = false; // with "Load" and "Save"
    bool notes = false;
};

class CValidatorDialogModel : public CPageModel {
public:
    CValidatorDialogModel() : CPageModel(PageSlot::Validators) {}

    CValidatorValues& Values() { return values_; }
    const CValidatorValues& Values() const { return values_; }

    // A change of decimals keeps the amounts the page shows (the mode page's write hands over
    // the decimals it wrote).
    void SetCurrencyDecimals(std::uint8_t decimals) override;
    void SetOperatingMode(std::uint16_t mode) override;
    bool ReadFromDevice(CProtocolManager& manager) override;
    // Writes nothing (false) while a channel value does not fit the reader's 16 bits.
    bool WriteToDevice(CProtocolManager& manager) override;
    // Nothing in MDB mode: the reader there takes no coin or note values.
    bool SendsToReader() const override;
    // The channel values the mode writes, each against the reader's 16 bits: the coin or note
    // grid and the channel as its line.
    std::vector<WrittenAmount> WrittenAmounts() const override;

    bool LoadSettingsFile(const std::string& path) override;
    bool LastLoadOpened() const { return lastLoadOpened_; }
    // The missing elements of the last load.
    const std::vector<std::string>& LastLoadMissing() const { return lastLoadMissing_; }
    bool SaveSettingsFile(const std::string& path, std::string* error) const;

    ValidatorEnabling Enabling() const;

    // A typed channel value in reader units, rounded half away from zero; nothing when it is no
    // number, negative or above 65535 units.
    std::optional<std::uint32_t> ParseChannel(const std::string& text) const;
    std::string ChannelText(std::uint32_t units) const;
    // The range of a channel as decimal texts ("0.00", "655.35").
    std::string ChannelMinimum() const { return ChannelText(0); }
    std::string ChannelMaximum() const { return ChannelText(0xFFFF); }

private:
    CValidatorValues values_;
    std::vector<std::string> lastLoadMissing_;
    bool lastLoadOpened_ = false;
};

} // namespace tolvane
