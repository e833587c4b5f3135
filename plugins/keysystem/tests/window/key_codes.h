// Types a key's three codes (1, 2, 3) into the key page as a user does: each edit filled, then
// left. True once the page has taken them (it takes each with the bus token).
#pragma once

#include "event_wait.h"
#include "ui/KeyPage.h"

#include <QLineEdit>
#include <QTest>

#include <utility>

namespace window_test {

// Types `code` into a code edit as a user does: what the page showed there goes, and the keys
// are typed (the page judges only a code that was typed).
inline void TypeInto(QLineEdit* edit, const QString& code) {
    edit->clear();
    QTest::keyClicks(edit, code);
}

inline bool TypeKeyCodes(tolvane::CTLNKeyTabDialog* page) {
    using namespace tolvane::key_page;
    for (const auto& [id, code] : {std::pair{kOperator, "1"}, {kLocation, "2"}, {kMachine, "3"}}) {
        TypeInto(page->Edit(id), code);
    }
    page->OnCodeLeft(tolvane::KeyCode::Operator);
    page->OnCodeLeft(tolvane::KeyCode::Location);
    page->OnCodeLeft(tolvane::KeyCode::Machine);
    return WaitFor([&] { return page->ModelWorkWaiting() == 0; });
}

} // namespace window_test
