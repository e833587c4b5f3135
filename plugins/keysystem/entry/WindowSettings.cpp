// The plug-in's settings for the key-system window.
#include "entry/WindowSettings.h"

#include "entry/TolvaneApp.h"
#include "model/Config.h"
#include "ui/ConfigDialog.h"

namespace tolvane {

// Reads the module-wide tolvaneSettings on every call instead of keeping a copy, so the window
// sees a change made in the settings dialog the next time it asks. MassProduction counts as on for
// any nonzero value.
ProductionSettings CWindowSettings::Production() const {
    const TolvaneSettings& s = tolvaneSettings;
    return ProductionSettings{s.MassProduction != 0, QString::fromStdString(s.ProductionModeFile),
                              QString::fromStdString(s.ProductionPriceFile),
                              QString::fromStdString(s.ProductionValidatorFile)};
}

bool CWindowSettings::Ignore120Prices() const {
    return tolvaneSettings.Ignore120Prices != 0;
}

bool CWindowSettings::LimitRechargeKey() const {
    return tolvaneSettings.LimitRechargeKey != 0;
}

// The dialog is modal, so this returns only once the dialog is closed; whatever the dialog stores
// is read back through the getters here.
void CWindowSettings::RunSettingsDialog(QWidget* owner) {
    CConfigDialog dialog(owner);
    dialog.DoModal();
}

// This stays empty until SetModulePaths has run; Device_StartDialog runs it before it creates a
// window.
std::string CWindowSettings::CurrencyListPath() const {
    return tolvane::currencyListPath;
}

std::string CWindowSettings::ReportTemplatePath() const {
    return tolvane::reportTemplatePath;
}

CWindowSettings& WindowSettings() {
    static CWindowSettings settings;
    return settings;
}

} // namespace tolvane
