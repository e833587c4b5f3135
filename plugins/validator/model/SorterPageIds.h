// The Sorting page's dialog template and control ids.
#pragma once

#include <cstdint>

namespace qv4hd {

// The page's template id; the control ids below pair a group box with the grid or field it holds:
// paths, override, default path and custom sorter.
inline constexpr std::uint32_t kSorterTemplate = 7004;
inline constexpr int kIdSorterPathsGroup = 7005;
inline constexpr int kIdSorterOverrideGroup = 7239;
inline constexpr int kIdSorterGrid = 7240;
inline constexpr int kIdSorterOverrideGrid = 7241;
inline constexpr int kIdDefaultSorterPath = 7242;
inline constexpr int kIdDefaultSorterPathGroup = 7243;
inline constexpr int kIdCustomSorterGrid = 7244;
inline constexpr int kIdCustomSorterGroup = 7245;

} // namespace qv4hd
