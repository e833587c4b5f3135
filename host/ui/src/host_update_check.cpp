#include "host/host_update_check.h"

#include "host/host_resources.h"
#include "platform/shell_open.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/wait_cursor.h"

namespace pantegra {

bool OpenInBrowser(const std::string& address) {
    const auto web = WebAddress(address);
    return web && platform::ShellOpen(*web);
}

namespace {

// An address from outside, fit to be shown: at most 200 characters.
QString ShownAddress(const std::string& address) {
    constexpr int kLongest = 200;
    QString text = QString::fromStdString(address);
    if (text.size() > kLongest) {
        text = text.left(kLongest) + QStringLiteral("...");
    }
    return text;
}

} // namespace

CHostUpdateCheck::CHostUpdateCheck(QWidget* owner, const uikit::CResourceModule& texts)
    : owner_(owner), texts_(texts), opener_(OpenInBrowser) {}

CHostUpdateCheck::CHostUpdateCheck(QWidget* owner, const uikit::CResourceModule& texts,
                                   std::optional<std::string> fileVersion, Timeouts timeouts)
    : CUpdateCheck(std::move(fileVersion), timeouts), owner_(owner), texts_(texts),
      opener_(OpenInBrowser) {}

void CHostUpdateCheck::CheckForUpdates() {
    Check(VersionFileAddress(texts_.String(kIdsVersionFileAddress).toStdString()));
}

void CHostUpdateCheck::Check(const std::string& address) {
    uikit::CWaitCursor wait;
    CUpdateCheck::Check(address);
}

void CHostUpdateCheck::OnUpdateAvailable(const std::string& downloadAddress) {
    // Asked without an owner window, as the browser it may open has none either.
    if (uikit::MessageBox(nullptr, texts_, kIdsUpdateAvailable, uikit::MsgButtons::YesNo,
                          uikit::MsgIcon::Information) != uikit::IDYES) {
        return;
    }
    // Whatever the server names, only a web address reaches the browser; a refusal or an
    // opener that cannot start is said, never silent.
    const auto address = WebAddress(downloadAddress);
    if (!address) {
        uikit::MessageBox(nullptr,
                          texts_.String(kIdsAddressNotWeb).arg(ShownAddress(downloadAddress)),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        return;
    }
    if (!opener_ || !opener_(*address)) {
        uikit::MessageBox(nullptr, texts_.String(kIdsOpenerFailed).arg(ShownAddress(*address)),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    }
}

void CHostUpdateCheck::OnUpToDate() {
    uikit::MessageBox(owner_, texts_, kIdsUpToDate, uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Information);
}

void CHostUpdateCheck::OnCheckError() {
    uikit::MessageBox(owner_, texts_, kIdsUpdateError, uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Information);
}

} // namespace pantegra
