// The currency list for the pages that offer a currency: read from the plug-in's folder, with
// the reason said once when there is none.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tolvane {

// The names of the currency list at `path`. When there are none, says why over `owner` unless
// `said` is already set, and sets it: a list larger than its bound says so with the bound,
// anything else is "Currency File not found or damaged!".
std::optional<std::vector<std::string>> LoadCurrencyList(QWidget* owner, const std::string& path,
                                                         bool& said);

} // namespace tolvane
