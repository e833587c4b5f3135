// A numeric grid cell that refuses an edited value outside its range.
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
    // The text read as a decimal number (no number reads as 0; a number too long for any
    // value counts as beyond the maximum), accepted inside the range only.
    bool ValidateEdit(const QString& text) const override;

private:
    std::int32_t minimum_ = std::numeric_limits<std::int32_t>::min();
    std::int32_t maximum_ = std::numeric_limits<std::int32_t>::max();
};

} // namespace qv4hd
