// Exact decimal text for the data-exchange helpers; the parsing itself lives in the platform
// layer so that code without Qt uses the same rules.
#pragma once

#include "platform/decimal_text.h"

namespace uikit {

using platform::DecimalRounding;
using platform::FormatScaledDecimal;
using platform::ParseScaledDecimal;

} // namespace uikit
