// The rules a chosen export folder must meet, and its creation. A folder is an absolute path:
// "/" stands for the drive root, so a relative path is invalid. No Qt.
#pragma once

#include <string>

namespace tallivon {

// The longest folder path, in bytes.
inline constexpr std::size_t kMaxFolderPath = 259;

enum class FolderMode { Check, Create };

// 0 the path is fine (and, in create mode, the folder exists afterwards); 1 the path is
// invalid; 2 a folder could not be created (or, for the root in create mode, is missing).
// Each part after the root must satisfy IsValidPathPart; a path ending with "/" is invalid.
int CheckFolderPath(const std::string& path, FolderMode mode);

// Not empty, no leading or trailing blank, tab or '.', none of " * / : < > ? \ |.
bool IsValidPathPart(const std::string& part);

bool FolderExists(const std::string& path);

} // namespace tallivon
