// The pages of the change-giver window, in tab order, which is also the order in which the
// window stores and fills them. The model names them too: each page owns fields of the image.
#pragma once

#include <array>
#include <cstddef>

namespace cambiora {

enum class KGPageSlot { Status, Protocols, NotesCashless, Coins, Prices, Tubes };
inline constexpr std::size_t kKGPageCount = 6;
inline constexpr std::array<KGPageSlot, kKGPageCount> kKGPageOrder = {
    KGPageSlot::Status, KGPageSlot::Protocols, KGPageSlot::NotesCashless,
    KGPageSlot::Coins,  KGPageSlot::Prices,    KGPageSlot::Tubes};

} // namespace cambiora
