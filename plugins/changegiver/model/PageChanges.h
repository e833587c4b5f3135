// Which image fields one page's rule rewrote, so that the other pages show those fields again
// and leave everything else the user typed alone.
#pragma once

#include <vector>

namespace cambiora {

struct KGChangedFields {
    std::vector<int> coins;  // coin entries 1..64, whole rows
    std::vector<int> tokens; // token values 1..2
    std::vector<int> tubes;  // tube records 1..6
    bool Empty() const { return coins.empty() && tokens.empty() && tubes.empty(); }
};

} // namespace cambiora
