#include "ui/PageCommand.h"

#include <QAbstractButton>

#include "model/ValidatorTextIds.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/ValidatorTexts.h"
#include "uikit/message_box.h"

namespace qv4hd {

void CPageCommand::Run(CQV7Page& page, std::function<bool(std::uint8_t)> exchange,
                       std::function<void()> shown, QString change) {
    CQV7MainDialog* window = page.Window();
    if (window == nullptr || busy_ || window->IsClosing()) {
        return;
    }
    // A change made with values the window holds for another validator than the one on the
    // line is sent only when the user says; a No sends nothing and keeps what was typed.
    if (!change.isEmpty() && !window->MayWriteToUnitOnLine()) {
        return;
    }
    busy_ = true;
    CQV7Page* target = &page;
    // The command's own holder: it excludes the window's commands and the other pages'.
    const auto kind =
        change.isEmpty() ? CQV7MainDialog::Exchange::Read : CQV7MainDialog::Exchange::Write;
    window->WhenLocked(
        this,
        [this, window, target, kind, exchange = std::move(exchange), shown = std::move(shown)] {
            const std::uint8_t session = target->Context().session;
            // A change is sent only to the validator the window's values are for, looked at
            // on the worker before it.
            const std::shared_ptr<CUnitGuard> unit =
                kind == CQV7MainDialog::Exchange::Write ? window->NewUnitGuard() : nullptr;
            if (unit) {
                unit->MarkCommand(); // a page's own device command, not a write of its values
            }
            window->RunLocked(
                [this, window, target, exchange, shown, session,
                 unit]() -> CQV7MainDialog::Continuation {
                    const bool ok = SendGuarded(unit.get(), [&] { return exchange(session); });
                    if (ok) {
                        window->ChangeCompleted(); // counts only for a write
                    }
                    return [this, window, target, shown, ok, unit] {
                        if (unit && unit->Refused()) {
                            window->UnlockDevice(this);
                            busy_ = false;
                            window->TellUnitRefused(*unit, target);
                            return;
                        }
                        if (!ok) {
                            uikit::MessageBox(target, ValidatorResources(), kIdsErrorExecuting);
                        } else if (!window->IsClosing()) {
                            shown();
                        } else {
                            // The window goes: the user hears that the change was made.
                            uikit::MessageBox(target, ValidatorResources(), kIdsCommandDone);
                        }
                        window->UnlockDevice(this);
                        busy_ = false;
                    };
                },
                kind);
        },
        std::move(change));
}

} // namespace qv4hd
