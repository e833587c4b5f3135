#include "ui/PageCommand.h"

#include "model/ValidatorTextIds.h"
#include "pluginsupport/CommandWorker.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/ValidatorTexts.h"
#include "uikit/message_box.h"
#include "uikit/ui_bridge.h"

namespace qv4hd {

CPageCommand::CPageCommand() : worker_(std::make_unique<pluginsupport::CCommandWorker>()) {}

CPageCommand::~CPageCommand() {
    worker_->Join();
}

bool CPageCommand::Busy() const {
    return worker_->Busy();
}

void CPageCommand::Join() {
    worker_->Join();
}

void CPageCommand::Run(CQV7Page& page, std::function<bool(std::uint8_t)> exchange,
                       std::function<void()> shown) {
    CQV7MainDialog* window = page.Window();
    if (window == nullptr || worker_->Busy()) {
        return;
    }
    // The command's own holder: it excludes the window's commands and the other pages'.
    if (!window->LockDevice(this)) {
        return;
    }
    const std::uint8_t session = page.Context().session;
    const uikit::CUiBridge bridge(&page);
    CQV7Page* target = &page;
    worker_->Run([this, exchange, shown, session, bridge, window, target] {
        const bool ok = exchange(session);
        bridge.Post([this, ok, shown, window, target] {
            if (window->Closing()) {
                // The close joins the worker on its helper thread, which may hold the worker
                // while it ends: this thread does not wait for either.
                window->UnlockDevice(this);
                return;
            }
            worker_->Join();
            if (ok) {
                shown();
            } else {
                uikit::MessageBox(target, ValidatorResources(), kIdsErrorExecuting);
            }
            window->UnlockDevice(this);
        });
    });
}

} // namespace qv4hd
