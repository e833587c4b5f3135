// One audit record as an EVA-DTS audit file for vending audit systems.
#pragma once

#include "model/AuditRecord.h"

#include <cstdint>
#include <set>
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

// The names one export of several records has given so far. A download can hold two audits
// of one machine within one second, whose names are the same: each must get its own file.
class AuditExportNames {
public:
    // `name`, or when this export already gave it, `name` with "_2" (then "_3", ...) before
    // its extension; the name returned is given from then on.
    std::string Claim(const std::string& name);

private:
    std::set<std::string> given_;
};

// Writes the record's file into `folder` (an existing file is replaced). True when the file
// was written whole. `writtenPath` (when given) receives its path, also when the write failed.
// `names` (when given) are those the same export gave before: a record whose name is taken
// gets its own (see AuditExportNames::Claim).
bool ExportAuditRecord(const HJAuditRecord& record, const AuditExportContext& context,
                       const std::string& folder, std::string* writtenPath = nullptr,
                       AuditExportNames* names = nullptr);

} // namespace tallivon
