// The configuration-key path of the transponder-key page's "Write on Key!".
#include "ui/KeyPage.h"

namespace tolvane {

void CTLNKeyTabDialog::RunConfigurationPath(const KeyEdits&) {}
void CTLNKeyTabDialog::WriteConfigurationKey(int, int, int) {}
void CTLNKeyTabDialog::EndConfigurationWrite(std::uint32_t, int, int) {}

} // namespace tolvane
