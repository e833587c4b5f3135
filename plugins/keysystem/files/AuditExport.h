// The reader's audit as an EVA-DTS audit file: the segments the detailed accounting window
// exports, in their order, from the window's figures. No Qt.
#pragma once

#include <string>

#include "files/AuditExportContext.h"
#include "files/AuditFigures.h"

namespace tolvane {

// The name the save dialog proposes: "Tolvane <serial>_<machine serial> <61314> dd-mm-YYYY-HHMM"
// at the moment of the press, keeping only letters, digits, "-", "_", "." and spaces.
std::string AuditEvaFileName(const AuditExportContext& context);

// The filter and default extension of the save dialog.
inline constexpr const char* kAuditEvaFilter = "Tolvane EVA-DTS Audit files (*.txt)|*.txt||";
inline constexpr const char* kAuditEvaExtension = "txt";

struct AuditEvaOutcome {
    bool written = false;
    std::string error; // why not: the file and the system's text
};

// Writes the file at `path` whole or not at all (an existing file is replaced only by a
// complete one).
AuditEvaOutcome WriteAuditEvaFile(const std::string& path, const AuditDetailFigures& figures,
                                  const AuditExportContext& context);

} // namespace tolvane
