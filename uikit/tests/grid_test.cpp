// Grid control: layout with fixed rows and columns, in-place editing through cell classes and
// their character filters, callback cells that fire on the user's changes only, title tips,
// sorting, double clicks, focus cell and selection.
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "uikit/grid_ctrl.h"
#include "uikit/test/application.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/widget_text.h"

namespace uikit {
namespace {

// Cells as the plug-ins build them on the grid: amounts (digits and one decimal point) and the
// MDB interface's amounts that may also hold its token letter.
class AmountCell : public CGridCell {
public:
    bool AcceptsChar(QChar ch) const override { return (ch >= u'0' && ch <= u'9') || ch == u'.'; }
    bool ValidateEdit(const QString& text) const override { return text.count(u'.') <= 1; }
    void OnEndEdit() override { ++ends; }
    int ends = 0;
};

class TokenAmountCell : public AmountCell {
public:
    bool AcceptsChar(QChar ch) const override {
        return AmountCell::AcceptsChar(ch) || ch == u'T' || ch == u't';
    }
};

// A cell whose tooltip explains its number instead of repeating it.
class ExplainedCell : public CGridCellNumeric {
public:
    QString GetTipText(int row, int) const override {
        return row == 0 ? QString() : QStringLiteral("Coin : ") + GetText();
    }
};

struct Calls {
    std::vector<std::pair<int, int>> cells;
    static void Record(void* self, int row, int col) {
        static_cast<Calls*>(self)->cells.emplace_back(row, col);
    }
};

using Cell = std::pair<int, int>;

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        grid = new CGridCtrl(&window);
        layout->addWidget(grid);
        window.resize(640, 420);
        // The price grid of the key-system window: 1 fixed row and column.
        grid->SetRowCount(6);
        grid->SetColumnCount(5);
        grid->SetFixedRowCount(1);
        grid->SetFixedColumnCount(1);
        grid->SetDefaultBkColour(QColor(255, 255, 224));
        const char* heads[] = {"Channel ", "Cash", "Key", "Disc. P1", "Disc. P2"};
        for (int c = 0; c < 5; ++c) {
            grid->SetItemText(0, c, heads[c]);
            grid->SetColumnWidth(c, c == 0 ? 35 : 53);
        }
        for (int r = 0; r < 6; ++r) {
            grid->SetRowHeight(r, 18);
            if (r > 0)
                grid->SetItemText(r, 0, QString::number(r));
        }
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QLineEdit* Edit(int row, int col) { return qobject_cast<QLineEdit*>(grid->EditCell(row, col)); }
    // Enter ends an edit from the event loop, as the view's delegate does it.
    static void PressEnter(QWidget* editor) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void Click(int row, int col, QPoint offset = {}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->GetCellRect(row, col).center() + offset);
    }
    void ClickBox(int row, int col) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->GetCheckBoxRect(row, col).center());
    }

    test::ApplicationScope app;
    QWidget window;
    CGridCtrl* grid = nullptr;
};

TEST_F(GridTest, FixedRowAndColumnAreHeadersThatDoNotScrollOrEdit) {
    QHeaderView* top = grid->horizontalHeader();
    QHeaderView* left = grid->verticalHeader();
    EXPECT_TRUE(top->isVisible());
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(top->height(), 18);
    EXPECT_EQ(left->width(), 35);
    EXPECT_EQ(top->sectionSize(0), 53);  // column 1
    EXPECT_EQ(left->sectionSize(0), 18); // row 1
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Cash");
    EXPECT_EQ(grid->model()->headerData(4, Qt::Vertical).toString(), "5");
    EXPECT_TRUE(grid->IsCellFixed(0, 3));
    EXPECT_TRUE(grid->IsCellFixed(3, 0));
    EXPECT_FALSE(grid->IsCellFixed(1, 1));
    EXPECT_EQ(grid->EditCell(0, 1), nullptr);
    EXPECT_EQ(grid->EditCell(2, 0), nullptr);
    EXPECT_TRUE(grid->GetCellRect(0, 1).isEmpty());
    EXPECT_FALSE(grid->GetCellRect(1, 1).isEmpty());
    EXPECT_EQ(grid->rowHeight(0), 18);

    // Scrolling moves the rows under the header row, which stays.
    grid->SetRowCount(60);
    for (int r = 6; r < 60; ++r)
        grid->SetItemText(r, 0, QString::number(r));
    grid->EnsureVisible(59, 1);
    QCoreApplication::processEvents();
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(grid->GetCellRect(1, 1).bottom() < 0);
    EXPECT_EQ(top->y() + top->height(), grid->viewport()->y());

    // Growing and shrinking keeps the cells that stay.
    grid->SetItemText(5, 4, "kept");
    grid->SetRowCount(6);
    grid->SetColumnCount(6);
    EXPECT_EQ(grid->GetItemText(5, 4), "kept");
    EXPECT_EQ(grid->GetItemText(0, 1), "Cash");
    EXPECT_EQ(grid->GetCell(6, 0), nullptr);
    EXPECT_EQ(grid->GetCell(0, 6), nullptr);

    // Without fixed rows the header row is gone and row 0 is an ordinary row.
    grid->SetFixedRowCount(0);
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(grid->GetCellRect(0, 1).isEmpty());
    EXPECT_NE(grid->EditCell(0, 1), nullptr);
}

TEST_F(GridTest, AGridOfFixedCellsOnlyIsAHeaderRow) {
    // The measure header above the validator's channel grid: one row of ten fixed columns.
    grid->SetRowCount(1);
    grid->SetColumnCount(10);
    grid->SetFixedColumnCount(10);
    grid->SetColumnResize(false);
    const char* names[] = {"  A", "  B", "  C", " D", " E", " F", " G", " H", " I", " L"};
    for (int c = 0; c < 10; ++c) {
        grid->SetColumnWidth(c, 70);
        grid->SetItemText(0, c, names[c]);
    }
    grid->SetRowHeight(0, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->model()->headerData(8, Qt::Horizontal).toString(), " L");
    EXPECT_EQ(grid->horizontalHeader()->height(), 20);
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(grid->EditCell(0, c), nullptr);
    // Below the header row there are no cells: the grid shows its empty background there,
    // not an empty header column.
    const QImage shot = grid->grab().toImage();
    const QRgb empty = grid->palette().color(QPalette::Base).rgb();
    const QPoint belowCorner = grid->verticalHeader()->geometry().center();
    EXPECT_EQ(shot.pixel(belowCorner), empty);
    EXPECT_EQ(shot.pixel(grid->viewport()->geometry().center()), empty);
    test::SaveScreenshot(&window, "uikit_header_grid");
}

TEST_F(GridTest, InPlaceEditingLetsThroughOnlyWhatTheCellClassAccepts) {
    grid->SetItemText(1, 1, "0.00");
    auto* amount = grid->SetCellType<AmountCell>(1, 1);
    EXPECT_EQ(amount->GetText(), "0.00"); // the new cell keeps what the old one showed
    QLineEdit* editor = Edit(1, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "0.00");
    QTest::keyClicks(editor, "1a2,.5-x ");
    EXPECT_EQ(editor->text(), "12.5");
    PressEnter(editor);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->GetItemText(1, 1), "12.5");
    EXPECT_EQ(amount->ends, 1);

    // Every character passes the filter, but the text is refused: the old text stays.
    editor = Edit(1, 1);
    QTest::keyClicks(editor, "1.2.3");
    PressEnter(editor);
    EXPECT_EQ(grid->GetItemText(1, 1), "12.5");
    EXPECT_EQ(amount->ends, 2);

    // Escape ends the edit without taking it.
    editor = Edit(1, 1);
    QTest::keyClicks(editor, "9");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(grid->GetItemText(1, 1), "12.5");
    EXPECT_EQ(amount->ends, 3);

    // Pasting goes through the same filter.
    editor = Edit(1, 1);
    QApplication::clipboard()->setText("3ab");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "12.5");
    QApplication::clipboard()->setText("3.5");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "3.5");
    PressEnter(editor);
    EXPECT_EQ(grid->GetItemText(1, 1), "3.5");

    // A refresh by the program while the user types leaves the editor alone; the user's text
    // is taken at the end.
    editor = Edit(1, 1);
    QTest::keyClicks(editor, "8");
    grid->SetItemText(1, 1, "99");
    EXPECT_EQ(editor->text(), "8");
    PressEnter(editor);
    EXPECT_EQ(grid->GetItemText(1, 1), "8");

    // The token letter cell.
    grid->SetCellType<TokenAmountCell>(1, 2);
    editor = Edit(1, 2);
    QTest::keyClicks(editor, "T5t.x-");
    PressEnter(editor);
    EXPECT_EQ(grid->GetItemText(1, 2), "T5t.");

    // The numeric cell of the kit: digits only.
    grid->SetCellType<CGridCellNumeric>(2, 2);
    editor = Edit(2, 2);
    QTest::keyClicks(editor, "1.5-2");
    QTest::keyClick(editor, Qt::Key_Tab); // Tab ends the edit as well
    EXPECT_EQ(grid->GetItemText(2, 2), "152");
}

TEST_F(GridTest, TypingOnTheFocusCellStartsItsEdit) {
    grid->SetCellType<AmountCell>(2, 1);
    grid->SetItemText(2, 1, "4");
    grid->setFocus();
    grid->SetFocusCell(2, 1);
    QTest::keyClick(grid, '7');
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "7");
    PressEnter(editor);
    EXPECT_EQ(grid->GetItemText(2, 1), "7");

    // A refused first character opens the editor but changes nothing.
    grid->setFocus();
    QTest::keyClick(grid, 'x');
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "7");
    PressEnter(editor);
    EXPECT_EQ(grid->GetItemText(2, 1), "7");

    // Read-only cells and a grid that is not editable open no editor.
    grid->SetItemReadOnly(2, 1, true);
    EXPECT_EQ(grid->EditCell(2, 1), nullptr);
    grid->SetItemReadOnly(2, 1, false);
    grid->SetEditable(false);
    EXPECT_EQ(grid->EditCell(2, 1), nullptr);
    grid->setFocus();
    QTest::keyClick(grid, '5');
    EXPECT_EQ(grid->GetItemText(2, 1), "7");
}

TEST_F(GridTest, CallbackCellsFireOnTheUsersChangesOnly) {
    Calls calls;
    auto* number = grid->SetCellType<CGridCellNumericCallBack>(2, 2);
    number->SetCallback(&Calls::Record, &calls);
    auto* check = grid->SetCellType<CGridCellCheckCallback>(2, 3);
    check->SetCallback(&Calls::Record, &calls);
    auto* combo = grid->SetCellType<CGridCellComboCallback>(2, 4);
    combo->SetOptions({"None", "Vend", "Value"});
    combo->SetCallback(&Calls::Record, &calls);

    // The program's changes.
    grid->SetItemText(2, 2, "5");
    grid->SetCheck(2, 3, true);
    combo->SetText("Vend");
    EXPECT_TRUE(calls.cells.empty());

    // An edit, and an edit that changes nothing, each call once.
    QLineEdit* editor = Edit(2, 2);
    QTest::keyClicks(editor, "4x2");
    PressEnter(editor);
    EXPECT_EQ(grid->GetItemText(2, 2), "42");
    Edit(2, 2);
    grid->EndEditing();
    EXPECT_EQ(calls.cells, (std::vector<Cell>{{2, 2}, {2, 2}}));
    calls.cells.clear();

    // A click on the box toggles it and calls; beside the box nothing happens.
    ClickBox(2, 3);
    EXPECT_FALSE(grid->GetCheck(2, 3));
    EXPECT_EQ(calls.cells, (std::vector<Cell>{{2, 3}}));
    const QRect box = grid->GetCheckBoxRect(2, 3);
    const QRect cell = grid->GetCellRect(2, 3);
    ASSERT_LT(box.right() + 5, cell.right());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 3, box.center().y()));
    EXPECT_FALSE(grid->GetCheck(2, 3));
    EXPECT_EQ(calls.cells.size(), 1u);

    // Read-only check cells and a grid that is not editable do not toggle.
    grid->SetItemReadOnly(2, 3, true);
    ClickBox(2, 3);
    grid->SetItemReadOnly(2, 3, false);
    grid->SetEditable(false);
    ClickBox(2, 3);
    grid->SetEditable(true);
    EXPECT_FALSE(grid->GetCheck(2, 3));
    EXPECT_EQ(calls.cells.size(), 1u);

    // Space on the focus cell toggles as a click does.
    grid->setFocus();
    grid->SetFocusCell(2, 3);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(grid->GetCheck(2, 3));
    EXPECT_EQ(calls.cells.size(), 2u);
    calls.cells.clear();

    // Choosing an option of the combo ends its edit with that text.
    auto* list = qobject_cast<QComboBox*>(grid->EditCell(2, 4));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "Vend");
    QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->GetItemText(2, 4), "Value");
    EXPECT_EQ(calls.cells, (std::vector<Cell>{{2, 4}}));
}

TEST_F(GridTest, TitleTipsShowTextsThatAreCut) {
    const QString longText = "A text far too long for its cell";
    grid->SetItemText(3, 1, longText);
    grid->SetItemText(4, 1, "1");
    grid->SetItemText(0, 2, longText);
    EXPECT_TRUE(grid->IsTextCut(3, 1));
    EXPECT_EQ(grid->GetTitleTip(3, 1), longText);
    EXPECT_FALSE(grid->IsTextCut(4, 1));
    EXPECT_EQ(grid->GetTitleTip(4, 1), "");
    EXPECT_EQ(grid->GetTitleTip(0, 2), longText); // a header cell
    grid->SetColumnWidth(1, 400);
    EXPECT_EQ(grid->GetTitleTip(3, 1), "");
    grid->SetColumnWidth(1, 53);

    // The tooltip event shows it, as it is: a text that looks like markup is not taken as such.
    const QRect rect = grid->GetCellRect(3, 1);
    for (const QString& text :
         {longText, QStringLiteral("<b>Bold</b> &amp; <i>far</i> too long")}) {
        grid->SetItemText(3, 1, text);
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        grid->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        EXPECT_EQ(uikit::test::ShownText(QToolTip::text(), Qt::AutoText), text);
        QToolTip::hideText();
    }
    grid->SetItemText(3, 1, longText);

    // A cell class may explain itself instead.
    grid->SetCellType<ExplainedCell>(1, 3)->SetText("5");
    EXPECT_EQ(grid->GetTitleTip(1, 3), "Coin : 5");

    grid->EnableTitleTips(false);
    EXPECT_EQ(grid->GetTitleTip(3, 1), "");
    EXPECT_EQ(grid->GetTitleTip(1, 3), "");
}

TEST_F(GridTest, SortingMovesWholeRowsBelowTheFixedRow) {
    const char* amounts[] = {"10", "9", "100", "9", "55"};
    const char* tags[] = {"a", "b", "c", "d", "e"};
    for (int r = 1; r <= 5; ++r) {
        grid->SetItemText(r, 1, amounts[r - 1]);
        grid->SetItemText(r, 2, tags[r - 1]);
    }
    const auto column = [&](int col) {
        QStringList texts;
        for (int r = 1; r <= 5; ++r)
            texts << grid->GetItemText(r, col);
        return texts;
    };
    grid->SortItems(1, true); // by text
    EXPECT_EQ(column(1), (QStringList{"10", "100", "55", "9", "9"}));

    grid->SetCompareFunction([](const CGridCell& a, const CGridCell& b) {
        return a.GetText().toInt() - b.GetText().toInt();
    });
    grid->SortItems(1, true);
    EXPECT_EQ(column(1), (QStringList{"9", "9", "10", "55", "100"}));
    EXPECT_EQ(column(2), (QStringList{"b", "d", "a", "e", "c"})); // stable, rows move whole
    grid->SortItems(1, false);
    EXPECT_EQ(column(1), (QStringList{"100", "55", "10", "9", "9"}));
    EXPECT_EQ(grid->GetItemText(0, 1), "Cash");
    EXPECT_EQ(grid->GetItemText(1, 0), "3"); // the fixed column moved with its row

    // Clicking the header sorts ascending, then the other way.
    grid->SetHeaderSort(true);
    QHeaderView* top = grid->horizontalHeader();
    const QPoint cash(top->sectionViewportPosition(0) + top->sectionSize(0) / 2, top->height() / 2);
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, cash);
    EXPECT_EQ(grid->GetSortColumn(), 1);
    EXPECT_TRUE(grid->GetSortAscending());
    EXPECT_EQ(column(1).front(), "9");
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, cash);
    EXPECT_FALSE(grid->GetSortAscending());
    EXPECT_EQ(column(1).front(), "100");
}

TEST_F(GridTest, CallbackCellsReportTheCoordinatesTheyWereCreatedAt) {
    Calls calls;
    for (int r : {1, 2}) {
        auto* cell = grid->SetCellType<CGridCellNumericCallBack>(r, 2);
        cell->SetCallback(&Calls::Record, &calls);
        grid->SetItemText(r, 1, QString::number(r));
    }
    grid->SortItems(1, false); // row 2's cells are now in row 1
    Edit(1, 2);
    grid->EndEditing();
    EXPECT_EQ(calls.cells, (std::vector<Cell>{{2, 2}}));
}

TEST_F(GridTest, DoubleClickCallsBackWithTheClickedCell) {
    Calls calls;
    grid->SetEditable(false);
    grid->SetListMode(true);
    grid->SetDoubleClickCallback(&Calls::Record, &calls);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(3, 2).center());
    EXPECT_EQ(calls.cells, (std::vector<Cell>{{3, 2}}));
    EXPECT_EQ(grid->GetFocusCell(), (CCellID{3, 2}));
    QHeaderView* top = grid->horizontalHeader();
    QTest::mouseDClick(top->viewport(), Qt::LeftButton, {}, QPoint(10, top->height() / 2));
    EXPECT_EQ(calls.cells.size(), 1u);
    grid->SetDoubleClickCallback(nullptr, nullptr);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->GetCellRect(4, 2).center());
    EXPECT_EQ(calls.cells.size(), 1u);
}

TEST_F(GridTest, FocusCellAndSelection) {
    grid->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->GetFocusCell().IsValid()); // nothing chosen yet
    grid->SetFocusCell(2, 3);
    EXPECT_EQ(grid->GetFocusCell(), (CCellID{2, 3}));
    grid->SetFocusCell(0, 3);
    EXPECT_FALSE(grid->GetFocusCell().IsValid());

    Click(4, 2);
    EXPECT_EQ(grid->GetFocusCell(), (CCellID{4, 2}));
    EXPECT_TRUE(grid->IsCellSelected(4, 2));
    EXPECT_FALSE(grid->IsCellSelected(4, 3));

    grid->SetListMode(true);
    Click(3, 2);
    EXPECT_TRUE(grid->IsCellSelected(3, 4));
    EXPECT_FALSE(grid->IsCellSelected(4, 2));

    grid->ClearSelection();
    grid->EnableSelection(false);
    Click(5, 1);
    EXPECT_EQ(grid->GetFocusCell(), (CCellID{5, 1}));
    EXPECT_FALSE(grid->IsCellSelected(5, 1));
}

TEST_F(GridTest, SampleGridScreenshot) {
    // The price grid as the key-system page fills it, with a bulk fill under redraw control.
    grid->SetRedraw(false);
    grid->SetRowCount(11);
    for (int r = 1; r < 11; ++r) {
        grid->SetRowHeight(r, 18);
        grid->SetItemText(r, 0, QString::number(r));
        for (int c : {1, 2}) {
            grid->SetCellType<AmountCell>(r, c)->SetText(QString::asprintf("%-.2f", r * 0.25));
            grid->SetItemReadOnly(r, c, c == 2);
        }
        for (int c : {3, 4})
            grid->SetCellType<CGridCellCheck>(r, c)->SetCheck((r + c) % 3 == 0);
    }
    grid->SetItemBkColour(3, 1, QColor(255, 0, 0));
    grid->SetItemBkColour(3, 2, QColor(0, 255, 0));
    QFont bold = grid->font();
    bold.setBold(true);
    grid->SetItemFont(5, 1, bold);
    grid->SetItemFgColour(5, 2, QColor(0, 0, 255));
    grid->SetItemText(7, 1, "A text far too long");
    EXPECT_FALSE(grid->updatesEnabled());
    grid->SetRedraw(true);
    EXPECT_TRUE(grid->updatesEnabled());
    grid->SetFocusCell(2, 1);
    const QString path = test::SaveScreenshot(&window, "uikit_sample_grid");
    if (!qEnvironmentVariableIsEmpty("PANTEGRA_SCREENSHOTS")) {
        EXPECT_TRUE(QFile::exists(path));
    }
}

} // namespace
} // namespace uikit
