// Help > About: the program's version and, in a grid, the name, version and build date that
// every registered plug-in reports; a link to the maker's web site.
#pragma once

#include <functional>
#include <string>

#include "host/host_tables.h"
#include "uikit/dialog.h"

class QLabel;

namespace uikit {
class CGridCtrl;
class CResourceModule;
} // namespace uikit

namespace pantegra {

// The address behind the About box's link.
inline constexpr const char* kMakerWebAddress = "https://www.velmora-group.example/";

class CAboutDlg : public uikit::CDialog {
    Q_OBJECT
public:
    // Opens an address in the browser; true when it was started.
    using Opener = std::function<bool(const std::string&)>;

    CAboutDlg(const uikit::CResourceModule& texts, QWidget* parent = nullptr);

    // The dialog's own copy of the device table (the entries stay the application's).
    void CopyDeviceTable(const DeviceTable& devices) { devices_ = devices; }
    // Fills the version text and the grid, asking every plug-in for its version.
    void OnInitDialog();
    // OnInitDialog, then the modal run; IDOK or IDCANCEL.
    int Run();
    // The link's handler: opens the link's address (the browser by default).
    void OnLinkClick();
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

    QLabel* VersionText() const { return version_; }
    uikit::CGridCtrl* Grid() const { return grid_; }

private:
    void FillDeviceGrid();

    const uikit::CResourceModule& texts_;
    DeviceTable devices_;
    QLabel* version_;
    uikit::CGridCtrl* grid_;
    Opener opener_;
};

} // namespace pantegra
