// The application's device and connection tables, keyed by name. Every flow walks them in
// their own (sorted) order, so a run is deterministic.
#pragma once

#include <map>
#include <string>

#include "common/connection_entry.h"
#include "host/device_entry.h"

namespace pantegra {

using DeviceTable = std::map<std::string, CDeviceEntry*>;
using ConnectionTable = std::map<std::string, CConnectionEntry*>;

} // namespace pantegra
