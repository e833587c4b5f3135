// Types a key's three codes (1, 2, 3) into the key page as a user does: each edit filled, then
// left. True once the page has taken them (it takes each with the bus token).
#pragma once

#include "event_wait.h"
#include "ui/KeyPage.h"

#include <QLineEdit>

#include <utility>

namespace window_test {

inline bool TypeKeyCodes(tolvane::CTLNKeyTabDialog* page) {
    using namespace tolvane::key_page;
    for (const auto& [id, code] : {std::pair{kOperator, "1"}, {kLocation, "2"}, {kMachine, "3"}}) {
        page->Edit(id)->setText(code);
    }
    page->OnCodeLeft(tolvane::KeyCode::Operator);
    page->OnCodeLeft(tolvane::KeyCode::Location);
    page->OnCodeLeft(tolvane::KeyCode::Machine);
    return WaitFor([&] { return page->ModelWorkWaiting() == 0; });
}

} // namespace window_test
