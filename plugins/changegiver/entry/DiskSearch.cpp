/*
 * Builds the module's single device-disk search, whose mount step mounts a volume by its device
 * name, and turns mount refusals into warning messages. The search is a function-local static,
 * made on the first call and shared by every later one.
 */
#include "entry/DiskSearch.h"

#include <QApplication>
#include <QString>

#include "model/KGTexts.h"
#include "ui/KGResources.h"
#include "uikit/message_box.h"

namespace cambiora {

CDeviceDiskSearch& DiskSearch() {
    static CDeviceDiskSearch search(
        [](const platform::RemovableVolume& v) { return platform::MountVolume(v.device); });
    return search;
}

namespace {

// Refusals with their own text get it; None, Failed and any value not listed fall through to the
// general text, with the mount's detail filled in.
QString Reason(const platform::MountOutcome& outcome) {
    switch (outcome.refusal) {
    case platform::MountRefusal::NoBus:
        return Text(kIdsMountNoBus);
    case platform::MountRefusal::NoService:
        return Text(kIdsMountNoService);
    case platform::MountRefusal::NotAuthorized:
        return Text(kIdsMountNotAuthorized);
    case platform::MountRefusal::None:
    case platform::MountRefusal::Failed:
        break;
    }
    return Text(kIdsMountFailed).arg(QString::fromStdString(outcome.detail));
}

} // namespace

void ReportUnmountable(QWidget* owner, const std::vector<UnmountableDisk>& refused) {
    QWidget* parent = owner != nullptr ? owner : QApplication::activeWindow();
    // One modal warning for each refused disk, in list order; an empty list shows nothing.
    for (const UnmountableDisk& disk : refused) {
        const QString text =
            Text(kIdsDiskNotMounted)
                .arg(QString::fromStdString(disk.volume.label),
                     QString::fromStdString(disk.volume.device), Reason(disk.outcome));
        uikit::MessageBox(parent, text, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    }
}

} // namespace cambiora
