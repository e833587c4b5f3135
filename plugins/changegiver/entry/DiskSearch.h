// The plug-in's one search for the device's disk, shared by Device_Ping and Device_Change: it
// mounts a device volume that nobody mounted, and tells the user once when that was refused.
#pragma once

#include <vector>

#include "files/DeviceDisk.h"

class QWidget;

namespace cambiora {

// The search, with udisks2 as its way to mount; it lives as long as the plug-in.
CDeviceDiskSearch& DiskSearch();

// One message for each volume in `refused`: its label, device and why it could not be
// mounted, in plain words, over `owner` (the active window when null).
void ReportUnmountable(QWidget* owner, const std::vector<UnmountableDisk>& refused);

} // namespace cambiora
