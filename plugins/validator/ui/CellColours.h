// The colours the validator's grids share: a cell the user edits, a cell that does not apply,
// and red for what needs attention.
#pragma once

#include <QColor>

namespace qv4hd {

inline constexpr QColor kCellColour(255, 255, 224);
inline constexpr QColor kGreyColour(236, 233, 216);
inline constexpr QColor kRed(255, 0, 0);

} // namespace qv4hd
