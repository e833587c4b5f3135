// The plug-in's settings as the key-system window asks for them: the production set-up and
// "Ignore 120 prices" from the module-wide settings, and the settings dialog behind the
// window's Configuration button.
#pragma once

#include "ui/PluginSettings.h"

namespace tolvane {

class CWindowSettings : public IPluginSettings {
public:
    ProductionSettings Production() const override;
    bool Ignore120Prices() const override;
    bool LimitRechargeKey() const override;
    void RunSettingsDialog(QWidget* owner) override;
    std::string CurrencyListPath() const override;
    std::string ReportTemplatePath() const override;
};

// The one instance every key-system window uses; it holds nothing itself.
CWindowSettings& WindowSettings();

} // namespace tolvane
