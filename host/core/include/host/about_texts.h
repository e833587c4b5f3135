// What the About box and the splash window show: the program's version text and one line
// per registered plug-in with the version it reports.
#pragma once

#include <string>
#include <vector>

#include "host/host_tables.h"

namespace pantegra {

// "2.1.7.0 - Build 24/10/2012/0" from "2, 1, 7, 0" and "24, 10, 2012, 0": the product
// version with dots and without blanks, " - Build ", the file version with slashes.
std::string VersionDisplayText(const std::string& productVersion, const std::string& fileVersion);

struct DeviceVersionRow {
    std::string name;
    std::string version; // "%d.%d.%d - %d" of product major, minor, release and build
    std::string build;   // "%02d-%02d-%04d" of day, month and year
};

// One row per device of the table, in table order, asking each plug-in for its version now;
// a plug-in that reports nothing gets empty version and build texts.
std::vector<DeviceVersionRow> DeviceVersionRows(const DeviceTable& devices);

} // namespace pantegra
