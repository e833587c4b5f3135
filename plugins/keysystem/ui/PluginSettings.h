// What the key-system window needs of the plug-in's own settings: the production set-up used by
// Init Device, the "Ignore 120 prices" option, and the settings dialog behind the window's
// Configuration button. The plug-in entry, which keeps the settings, provides it.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace tolvane {

struct ProductionSettings {
    bool massProduction = false;
    QString modeFile;      // "ProductionModeFile"
    QString priceFile;     // "ProductionPriceFile"
    QString validatorFile; // "ProductionValidatorFile"
};

class IPluginSettings {
public:
    virtual ~IPluginSettings() = default;
    virtual ProductionSettings Production() const = 0;
    // "Ignore 120 prices": Init Device leaves a legacy Executive reader's memory alone.
    virtual bool Ignore120Prices() const = 0;
    // "LimitRechargeKey": a recharge key is given at most 300.00 (30000 key units).
    virtual bool LimitRechargeKey() const { return true; }
    // Runs the settings dialog modally over `owner`.
    virtual void RunSettingsDialog(QWidget* owner) = 0;
    // The currency list beside the plug-in ("currencies.txt"); empty: none.
    virtual std::string CurrencyListPath() const { return {}; }
    // The HTML audit report template beside the plug-in ("AuditReportTemplate.html"); empty:
    // none.
    virtual std::string ReportTemplatePath() const { return {}; }
};

} // namespace tolvane
