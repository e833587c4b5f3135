// The update check as the user sees it: the wait cursor while it runs, and its three
// messages. A newer release's download address is opened only when it is a web address.
#pragma once

#include <functional>
#include <string>

#include "host/update_check.h"

class QWidget;

namespace uikit {
class CResourceModule;
}

namespace pantegra {

// Hands `address` to the user's browser (xdg-open) when it is a web address (WebAddress), the
// only kind the program ever opens; false for any other address, or when the browser could not
// be started.
bool OpenInBrowser(const std::string& address);

class CHostUpdateCheck : public CUpdateCheck {
public:
    // Opens an address in the browser; true when it was started.
    using Opener = std::function<bool(const std::string&)>;

    CHostUpdateCheck(QWidget* owner, const uikit::CResourceModule& texts);
    // With the program's version and time-outs given (tests).
    CHostUpdateCheck(QWidget* owner, const uikit::CResourceModule& texts,
                     std::optional<std::string> fileVersion, Timeouts timeouts);

    void SetOpener(Opener opener) { opener_ = std::move(opener); }

    // Runs the check on the version file address (the setting, else string 134).
    void CheckForUpdates();

    void Check(const std::string& address) override;
    void OnUpdateAvailable(const std::string& downloadAddress) override;
    void OnUpToDate() override;
    void OnCheckError() override;

private:
    QWidget* owner_;
    const uikit::CResourceModule& texts_;
    Opener opener_;
};

} // namespace pantegra
