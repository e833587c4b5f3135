#include "ui/PageCommand.h"

#include "model/ValidatorTextIds.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/ValidatorTexts.h"
#include "uikit/message_box.h"

namespace qv4hd {

void CPageCommand::Run(CQV7Page& page, std::function<bool(std::uint8_t)> exchange,
                       std::function<void()> shown) {
    CQV7MainDialog* window = page.Window();
    if (window == nullptr || busy_ || window->IsClosing()) {
        return;
    }
    busy_ = true;
    CQV7Page* target = &page;
    // The command's own holder: it excludes the window's commands and the other pages'.
    window->WhenLocked(
        this, [this, window, target, exchange = std::move(exchange), shown = std::move(shown)] {
            const std::uint8_t session = target->Context().session;
            window->RunLocked(
                [this, window, target, exchange, shown, session]() -> CQV7MainDialog::Continuation {
                    const bool ok = exchange(session);
                    return [this, window, target, shown, ok] {
                        if (ok) {
                            shown();
                        } else {
                            uikit::MessageBox(target, ValidatorResources(), kIdsErrorExecuting);
                        }
                        window->UnlockDevice(this);
                        busy_ = false;
                    };
                },
                CQV7MainDialog::Exchange::Write);
        });
}

} // namespace qv4hd
