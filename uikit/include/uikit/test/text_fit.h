// Texts that do not fit the room they are drawn in (target uikit_testsupport): a window test
// shows a page and asks which of its header sections, buttons, labels and group titles would
// show their text cut, measured with each control's own font.
#pragma once

#include <string>
#include <vector>

#include <QString>

class QWidget;

namespace uikit::test {

struct CutText {
    QString control; // the control's class, object name and id
    QString text;    // the whole text it should show
    int needed = 0;  // pixels the text needs, with the control's margins, icon or indicator
    int room = 0;    // pixels the control gives it
};

// Every control under `root` (itself included) that would be visible once `root` is, and whose
// text is wider than its room:
//   header sections  of item views (the grid control's fixed row and column too): the text
//                    and the header's margins against the section's size
//   push buttons     text, icon and the style's margins against the button's width
//   check boxes,     text and indicator against the width
//   radio buttons
//   labels           the text's width against the label's (a word-wrapped label: its longest
//                    word against its width)
// and the text's lines in the control's font against the control's height (inside a label's
// frame; a word-wrapped label's lines at its width).
//   group boxes      the title against the box's width less the title's margins
// Lay `root` out (show it) before asking.
std::vector<CutText> FindCutTexts(const QWidget* root);

// One GoogleTest failure per cut text, each naming `where` (window, page and language), the
// control, its text, and what it needs against what it has.
void ExpectTextsFit(const QWidget* root, const std::string& where);

// Names the cases of a test run in English (false) and Italian (true), for
// INSTANTIATE_TEST_SUITE_P(..., testing::Bool(), LanguageTestName()).
struct LanguageTestName {
    template <class ParamInfo> std::string operator()(const ParamInfo& info) const {
        return info.param ? "Italian" : "English";
    }
};

} // namespace uikit::test
