// Typing into a grid cell as a user does, for the cells that judge what is typed where it is
// typed: every character reaches the editor, a text the cell takes lands in it silently, and a
// refused one gets the cell's message while the edit stays open with what was typed.
#pragma once

#include "event_wait.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/message_box_recorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace window_test {

struct TypedEntry {
    QString typed;
    Qt::Key end; // the key that ends the edit
    bool taken;
};

// Types each entry into (row, col) and ends it with its key. A refused entry must be said with
// exactly `refusal`; `whileRefused` then looks at its open editor before Escape cancels it.
inline void
CheckTypedEntries(uikit::CGridCtrl& grid, int row, int col, const std::vector<TypedEntry>& entries,
                  const QString& refusal, uikit::test::MessageBoxRecorder& boxes,
                  const std::function<void(const TypedEntry&, QLineEdit*)>& whileRefused = {}) {
    for (const TypedEntry& entry : entries) {
        SCOPED_TRACE(entry.typed.toStdString());
        const QString before = grid.GetItemText(row, col);
        boxes.Clear();
        auto* edit = qobject_cast<QLineEdit*>(grid.EditCell(row, col));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, entry.typed);
        ASSERT_EQ(edit->text(), entry.typed) << "every character is typed as is";
        QTest::keyClick(edit, entry.end);
        QApplication::processEvents();
        if (entry.taken) {
            EXPECT_TRUE(WaitFor([&] { return grid.GetItemText(row, col) == entry.typed; }));
            EXPECT_TRUE(boxes.Texts().empty());
            continue;
        }
        EXPECT_THAT(boxes.Texts(), testing::ElementsAre(refusal));
        ASSERT_TRUE(grid.IsEditing()) << "the refused edit stays open";
        EXPECT_EQ(edit->text(), entry.typed);
        EXPECT_EQ(grid.GetItemText(row, col), before);
        if (whileRefused) {
            whileRefused(entry, edit);
        }
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_TRUE(WaitFor([&] { return !grid.IsEditing(); }));
    }
}

} // namespace window_test
