// The text-fit measure the window tests use: each kind of control it knows is found when its
// text is wider than its room and passes when the room is there; hidden controls are not looked
// at.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>

#include "uikit/grid_ctrl.h"
#include "uikit/test/application.h"
#include "uikit/test/text_fit.h"

namespace {

// Each case puts this text into one control, and a cut found in the too-small case must carry it.
const QString kLong = QStringLiteral("Verifica sovrapposizioni dei canali");

struct FitCase {
    const char* name;
    // Builds the control in `parent` with room for its text (fits) or not; returns it.
    std::function<QWidget*(QWidget* parent, bool fits)> make;
};

// Lets gtest print a case by its name instead of by its bytes.
void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

// The width of the text in the control's own font, in pixels; each case sizes its control relative
// to this.
int Width(const QWidget* w, const QString& text) {
    return w->fontMetrics().horizontalAdvance(text);
}

const FitCase kCases[] = {
    {"Label",
     [](QWidget* parent, bool fits) -> QWidget* {
         auto* label = new QLabel(kLong, parent);
         // Four pixels more than the text fits it; half of the text's width cuts it.
         label->setFixedWidth(fits ? Width(label, kLong) + 4 : Width(label, kLong) / 2);
         return label;
     }},
    {"WrappedLabelTooLow",
     [](QWidget* parent, bool fits) -> QWidget* {
         // The doubled text wraps at half of kLong's width into several lines. The fitting height
         // comes from heightForWidth, while one line's height cuts the lines below.
         auto* label = new QLabel(kLong + QStringLiteral(" ") + kLong, parent);
         label->setWordWrap(true);
         label->setFixedWidth(Width(label, kLong) / 2);
         label->setFixedHeight(fits ? label->heightForWidth(label->width())
                                    : label->fontMetrics().height());
         return label;
     }},
    {"RadioButtonTooLow",
     [](QWidget* parent, bool fits) -> QWidget* {
         auto* radio = new QRadioButton(kLong, parent);
         // The width is always the full hint, so only the height can cut the text: half a line in
         // the case that must fail.
         radio->setFixedSize(radio->sizeHint().width(),
                             fits ? radio->sizeHint().height() : radio->fontMetrics().height() / 2);
         return radio;
     }},
    {"PushButton",
     [](QWidget* parent, bool fits) -> QWidget* {
         auto* button = new QPushButton(kLong, parent);
         // The hint adds the button's margins; ten pixels less than the bare text leaves too
         // little even without them.
         button->setFixedWidth(fits ? button->sizeHint().width() : Width(button, kLong) - 10);
         return button;
     }},
    {"CheckBox",
     [](QWidget* parent, bool fits) -> QWidget* {
         auto* box = new QCheckBox(kLong, parent);
         // The text alone is not enough: the indicator and its gap need room too.
         box->setFixedWidth(fits ? box->sizeHint().width() : Width(box, kLong) + 2);
         return box;
     }},
    {"GroupTitle",
     [](QWidget* parent, bool fits) -> QWidget* {
         auto* box = new QGroupBox(kLong, parent);
         // Forty pixels give room for the frame around the title; the height is fixed at 60 in
         // both cases.
         box->setFixedSize(fits ? Width(box, kLong) + 40 : Width(box, kLong) / 2, 60);
         return box;
     }},
    {"TableHeader",
     [](QWidget* parent, bool fits) -> QWidget* {
         auto* view = new QTableView(parent);
         auto* model = new QStandardItemModel(2, 2, view);
         model->setHorizontalHeaderLabels({QStringLiteral("A"), kLong});
         view->setModel(model);
         view->resize(800, 200);
         // Section 1 holds kLong; 40 pixels cuts it. Column 0's "A" keeps its default width and
         // always fits.
         view->horizontalHeader()->resizeSection(1, fits ? Width(view, kLong) + 20 : 40);
         return view;
     }},
    {"GridFixedRow",
     [](QWidget* parent, bool fits) -> QWidget* {
         // kLong is in the fixed header row, over column 2, which is narrowed to 40 pixels. Only
         // the fitting case calls WidenColumnsToFit(0) to give it room; the short "1" in the fixed
         // column fits either way.
         auto* grid = new uikit::CGridCtrl(parent);
         grid->SetRowCount(3);
         grid->SetColumnCount(3);
         grid->SetFixedRowCount(1);
         grid->SetFixedColumnCount(1);
         grid->SetItemText(0, 2, kLong);
         grid->SetItemText(1, 0, QStringLiteral("1"));
         grid->resize(800, 200);
         grid->SetColumnWidth(2, 40);
         if (fits)
             grid->WidenColumnsToFit(0);
         return grid;
     }},
    {"GridRowHeader",
     [](QWidget* parent, bool fits) -> QWidget* {
         // kLong sits in the fixed column 0, whose width alone decides whether it is cut.
         auto* grid = new uikit::CGridCtrl(parent);
         grid->SetRowCount(3);
         grid->SetColumnCount(2);
         grid->SetFixedRowCount(1);
         grid->SetFixedColumnCount(1);
         grid->SetItemText(2, 0, kLong);
         grid->resize(800, 200);
         grid->SetColumnWidth(0, fits ? Width(grid, kLong) + 20 : 40);
         return grid;
     }},
};

class TextFitTest : public testing::TestWithParam<FitCase> {
protected:
    // The application has to exist before a case's make builds any widget.
    TextFitTest() { uikit::test::EnsureApplication(); }
};

TEST_P(TextFitTest, FindsTheCutTextAndPassesTheWholeOne) {
    // Each turn builds a fresh window, first with the cut control and then with the fitting one.
    for (const bool fits : {false, true}) {
        QWidget window;
        window.resize(1000, 400);
        QWidget* control = GetParam().make(&window, fits);
        window.show();
        const auto cut = uikit::test::FindCutTexts(&window);
        if (fits) {
            // The streamed message is only built when the check fails, so front() is read only
            // when cut is not empty.
            EXPECT_TRUE(cut.empty()) << cut.front().control.toStdString() << " "
                                     << cut.front().needed << " > " << cut.front().room;
        } else {
            // Exactly one cut is expected, and ASSERT stops the turn here so that the front()
            // calls below always have an element.
            ASSERT_EQ(cut.size(), 1u);
            EXPECT_TRUE(cut.front().text.contains(kLong)) << cut.front().text.toStdString();
            EXPECT_GT(cut.front().needed, cut.front().room);
        }
        // A hidden control is not looked at.
        control->hide();
        // Holds for the cut control too: once hidden, it is no longer measured.
        EXPECT_TRUE(uikit::test::FindCutTexts(&window).empty());
    }
}

// gtest needs test names made only of letters, digits and underscores, and all different, so every
// case name must be one.
INSTANTIATE_TEST_SUITE_P(Controls, TextFitTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
