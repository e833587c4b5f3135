// A numeric grid cell that refuses an edited value outside its range and says so.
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
    // Every character may be typed: a sign or a letter is refused with the range message when
    // the edit ends rather than dropped while typing, which would change the number unseen
    // ("-5" would become 5).
    bool AcceptsChar(QChar ch) const override;
    // Decimal digits only, their number inside the range (an empty text reads as 0);
    // anything else is refused.
    bool ValidateEdit(const QString& text) const override;
    // "Enter an integer between <minimum> and <maximum>."
    QString RefusalMessage(const QString& text) const override;

private:
    std::int32_t minimum_ = std::numeric_limits<std::int32_t>::min();
    std::int32_t maximum_ = std::numeric_limits<std::int32_t>::max();
};

} // namespace qv4hd
