/*
 * Checks the digit filter of CGridCellDouble twice: straight through ValidateEdit, and through a
 * live grid where a refused text must leave the cell's earlier value in place. One table drives
 * both checks. Each entry says whether a default cell and a cell that also accepts the token
 * characters take the text. The grid tests also check that swapping in the cell type keeps the old
 * text and colour. They also check that the callback variant is called after every edit, whether
 * the text was taken or refused.
 */
#include <QLineEdit>
#include <memory>

#include <gtest/gtest.h>

#include "pluginsupport/GridCellDouble.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/application.h"

namespace {

// Each flag is the expected ValidateEdit result for that text on one of the two kinds of cell.
struct FilterCase {
    const char* text;
    bool decimal; // taken by a default cell
    bool token;   // taken by a cell that accepts the token marker
};

// The filter works on characters, not on number form: "1..2", "007" and the empty text pass, while
// signs, commas, spaces, exponents and non-ASCII do not. The token characters ("T" or "t") may
// stand anywhere in the text.
const FilterCase kFilter[] = {
    {"12.50", true, true}, {"", true, true},      {"1..2", true, true},       {"007", true, true},
    {"-1", false, false},  {"+1", false, false},  {"1,5", false, false},      {"1 5", false, false},
    {" 1", false, false},  {"1e3", false, false}, {"T", false, true},         {"t12", false, true},
    {"5T", false, true},   {"x", false, false},   {"\xC2\xBD", false, false}, // one half sign
};

// Both cells are fresh, so each case sees only the default filter or the filter set by
// SetAcceptedCharacters.
TEST(GridCellDouble, ValidateEditTable) {
    CGridCellDouble decimal;
    CGridCellDouble token;
    token.SetAcceptedCharacters(QString::fromLatin1(CGridCellDouble::kTokenCharacters));
    for (const FilterCase& c : kFilter) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(decimal.ValidateEdit(text), c.decimal) << c.text;
        EXPECT_EQ(token.ValidateEdit(text), c.token) << c.text;
    }
}

// The first row and column are fixed, so the cells at row 1 or 2 and column 1 or 2 are the
// editable ones used below.
class GridCellDoubleInGrid : public ::testing::Test {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        grid_ = std::make_unique<uikit::CGridCtrl>();
        grid_->SetRowCount(3);
        grid_->SetColumnCount(3);
        grid_->SetFixedRowCount(1);
        grid_->SetFixedColumnCount(1);
    }

    // Types `text` into the cell's in-place editor and ends the edit as Enter does.
    void TypeInto(int row, int col, const QString& text) {
        // qobject_cast gives null when the editor is not a QLineEdit; the ASSERT then returns from
        // this helper only, and the calling test goes on.
        auto* editor = qobject_cast<QLineEdit*>(grid_->EditCell(row, col));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        grid_->EndEditing();
    }

    std::unique_ptr<uikit::CGridCtrl> grid_;
};

TEST_F(GridCellDoubleInGrid, GridTakesOnlyAcceptedTexts) {
    auto* decimal = grid_->SetCellType<CGridCellDouble>(1, 1);
    auto* token = grid_->SetCellType<CGridCellDouble>(2, 1);
    ASSERT_NE(decimal, nullptr);
    ASSERT_NE(token, nullptr);
    token->SetAcceptedCharacters(QString::fromLatin1(CGridCellDouble::kTokenCharacters));
    for (const FilterCase& c : kFilter) {
        const QString text = QString::fromUtf8(c.text);
        // Both cells are reset before each case, so a refused text shows up as the unchanged
        // "9.99".
        grid_->SetItemText(1, 1, "9.99");
        grid_->SetItemText(2, 1, "9.99");
        TypeInto(1, 1, text);
        TypeInto(2, 1, text);
        EXPECT_EQ(grid_->GetItemText(1, 1), c.decimal ? text : QString("9.99")) << c.text;
        EXPECT_EQ(grid_->GetItemText(2, 1), c.token ? text : QString("9.99")) << c.text;
    }
}

// Replacing the cell type must carry over the text and background of the cell that was there
// before.
TEST_F(GridCellDoubleInGrid, KeepsTheLookOfTheCellItReplaces) {
    grid_->SetItemText(1, 2, "12.5");
    grid_->SetItemBkColour(1, 2, QColor(255, 255, 224));
    grid_->SetCellType<CGridCellDouble>(1, 2);
    EXPECT_EQ(grid_->GetItemText(1, 2), "12.5");
    EXPECT_EQ(grid_->GetItemBkColour(1, 2), QColor(255, 255, 224));
}

// Receives the pointer given to SetCallback as its first argument and counts one call.
void CountCall(void* counter, int /*row*/, int /*col*/) {
    ++*static_cast<int*>(counter);
}

TEST_F(GridCellDoubleInGrid, CallbackVariantHearsEveryEndOfEdit) {
    using CGridCellDoubleCallback = uikit::CGridCellCallback<CGridCellDouble>;
    int calls = 0;
    auto* cell = grid_->SetCellType<CGridCellDoubleCallback>(1, 1);
    ASSERT_NE(cell, nullptr);
    cell->SetCallback(&CountCall, &calls);
    grid_->SetItemText(1, 1, "1.00");
    // "-5" is refused, so the text stays "1.00", yet this edit still counts toward the two calls
    // expected below.
    TypeInto(1, 1, "-5");
    EXPECT_EQ(grid_->GetItemText(1, 1), "1.00");
    TypeInto(1, 1, "2.50");
    EXPECT_EQ(grid_->GetItemText(1, 1), "2.50");
    EXPECT_EQ(calls, 2);
}

} // namespace
