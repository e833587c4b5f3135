// A numeric grid cell that refuses an edited value outside its range and says so: the range
// message is shown and the cell stays in its editor with what was typed.
#pragma once

#include <cstdint>
#include <limits>

#include "uikit/grid_cell.h"

namespace qv4hd {

class CGridCellNumericRange : public uikit::CGridCellNumeric {
public:
    void SetRange(std::int32_t minimum, std::int32_t maximum) {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    // Every character goes in (a sign, a letter), so that a wrong entry is told, not dropped.
    bool AcceptsChar(QChar ch) const override;
    // An empty text reads as 0; otherwise a decimal integer (with its sign) inside the range.
    bool ValidateEdit(const QString& text) const override;
    // "Enter an integer between <minimum> and <maximum>."
    QString RefusalText() const override;

private:
    std::int32_t minimum_ = std::numeric_limits<std::int32_t>::min();
    std::int32_t maximum_ = std::numeric_limits<std::int32_t>::max();
};

} // namespace qv4hd
