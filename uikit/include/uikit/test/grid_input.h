// A user's input in a grid of a page: typing into a cell in place and clicking a
// check box.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "uikit/grid_ctrl.h"

namespace uikit::test {

// Opens the cell's editor as a double click does, replaces its text and presses Enter.
inline void TypeInCell(uikit::CGridCtrl* grid, int row, int col, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(grid->EditCell(row, col));
    ASSERT_NE(edit, nullptr) << row << "," << col;
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

inline void ClickBox(uikit::CGridCtrl* grid, int row, int col) {
    grid->EnsureVisible(row, col);
    QApplication::processEvents();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->GetCheckBoxRect(row, col).center());
    QApplication::processEvents();
}

} // namespace uikit::test
