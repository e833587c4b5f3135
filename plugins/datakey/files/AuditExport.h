// One audit record as an EVA-DTS audit file for vending audit systems.
#pragma once

#include "model/AuditRecord.h"

#include <cstdint>
#include <string>

namespace tallivon {

struct AuditExportContext {
    // From the last key-information read.
    std::uint32_t keySerial = 0;
    std::uint8_t keyDay = 0;
    std::uint8_t keyMonth = 0;
    std::uint16_t keyYear = 0;
    bool extendedEva = false; // the "ExtendedEVA" setting: bonus in DA4 and the MA5 records
    std::string currencyFile; // the currency list; line `currencyIndex` is the record's code
    std::string userName;     // the login name, for AM1
    std::string auditReportName = "AuditReport"; // string 61314, part of the file name
    std::string productName = "PanTegra";        // string 128, for AM1
};

// "Tolvane_<serial>_<machine serial>_<name>_<dd-mm-yyyy>_<hh.mm.ss>.txt" with day, hour,
// minute and second padded by a blank to two places, made safe as a file name.
std::string AuditExportFileName(const HJAuditRecord& record, const std::string& auditReportName);

// Writes the record's file into `folder` (an existing file is replaced). True when the file
// was written whole; `writtenPath` (when given) receives its path.
bool ExportAuditRecord(const HJAuditRecord& record, const AuditExportContext& context,
                       const std::string& folder, std::string* writtenPath = nullptr);

} // namespace tallivon
