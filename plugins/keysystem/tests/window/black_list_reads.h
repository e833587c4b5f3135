// Reading the black-list page's list in a window test until a read completes: on a loaded machine
// the simulator can miss an exchange's time-out, and the page then says the read failed and
// shows no list. A read that failed is no fault of what a test checks, unless it is about reads.
#pragma once

#include "window_fixture.h"

#include "ui/BlackListPage.h"

namespace window_test {

inline const QString kReadFailedText = "Error reading from device!";

// Presses Read List until the page holds a list it read whole; the messages of the failed reads
// are forgotten. False when no read completes.
inline bool ReadListWhole(CTolvaneNewDialog* window,
                          tolvane::CTLNReaderTabDialog_BlackListDialog* page,
                          uikit::test::MessageBoxRecorder& boxes) {
    QAbstractButton* read = page->Button(tolvane::black_list_page::kRead);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::uint32_t done = window->CommandsDone();
        const std::size_t said = boxes.Texts().size();
        if (!WaitFor([&] { return read->isEnabled(); })) {
            return false;
        }
        read->click();
        if (!WaitFor([&] { return window->CommandsDone() > done; }, kPagesReadLimitMs)) {
            return false;
        }
        const std::vector<QString> texts = boxes.Texts();
        if (texts.size() == said || texts.back() != kReadFailedText) {
            return true;
        }
        boxes.Clear();
    }
    return false;
}

// After a command whose read-back of the list failed (its only message the read's failure):
// reads until a read completes. True when the list is read whole (also when the read-back was).
inline bool ReadAgainIfTheReadBackFailed(CTolvaneNewDialog* window,
                                         tolvane::CTLNReaderTabDialog_BlackListDialog* page,
                                         uikit::test::MessageBoxRecorder& boxes) {
    if (boxes.Texts() != std::vector<QString>{kReadFailedText}) {
        return true;
    }
    boxes.Clear();
    return ReadListWhole(window, page, boxes);
}

} // namespace window_test
