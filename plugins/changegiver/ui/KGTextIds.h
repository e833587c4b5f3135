// The change-giver window's dialog template and control ids (texts of the plug-in's tables).
#pragma once

#include <cstdint>

namespace cambiora {

inline constexpr std::uint32_t kWindowTemplate = 14001;
inline constexpr int kWindowTab = 14002;
inline constexpr int kWindowAudit = 14005;
inline constexpr int kWindowLoadFrom = 14004;
inline constexpr int kWindowSaveAs = 14003;
inline constexpr int kWindowRead = 14001;
inline constexpr int kWindowWrite = 14000;
inline constexpr int kWindowCancel = 2;

} // namespace cambiora
