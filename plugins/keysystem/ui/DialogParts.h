// Small pieces the key-system pages and dialogs build their controls from: a control with its
// id, a coloured owner-drawn group box with its caption from the texts, and the OK / Cancel row.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QString>

#include "uikit/resources.h"

class CSxGroupBox;
class QBoxLayout;
class QButtonGroup;
class QWidget;

namespace uikit {
class CDialog;
class CGridCtrl;
} // namespace uikit

namespace tolvane {

using uikit::WithId;

// A text from the models (UTF-8) as a control's text.
inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The background of a grid cell the user cannot edit, as the program's other read-only cells.
inline const QColor kReadOnlyCellBack{236, 233, 216};

// The text of control `id` of dialog `templateId` (a label, a box or a button) as the name of
// a field in a message: without the ":" and spaces that end it.
QString FieldCaption(std::uint32_t templateId, int id);

// A group box `id` of dialog `templateId`: its caption from the plug-in's texts in Arial of
// `weight` and `tenthsOfPoint` (9 points unless said), a caption box 11 pixels high, and
// `color` as its frame, highlight and caption colour.
CSxGroupBox* ColouredGroupBox(QWidget* parent, std::uint32_t templateId, int id,
                              const QColor& color, int weight, int lineWidth,
                              int tenthsOfPoint = 90);

// Keeps `box` at least as wide as its caption needs, so that the caption is never cut (call
// it once the box has its caption and its content).
void FitCaptionWidth(CSxGroupBox* box);

// A group of radios in a coloured box (`weight`, `lineWidth`, `tenthsOfPoint` as for
// ColouredGroupBox), laid out from top to bottom with their ids; the group numbers them 0, 1,
// ... in that order and none is checked.
CSxGroupBox* RadioGroupBox(QWidget* parent, std::uint32_t templateId, int boxId,
                           std::initializer_list<int> radioIds, const QColor& color, int weight,
                           int lineWidth, int tenthsOfPoint, QButtonGroup** group);
// Checks the radio numbered `index` in `group`; an index outside the group checks none.
void ShowChoice(QButtonGroup* group, int index);

// Lays out `rows` in group box `box`: each row a label with control id `first` and its
// field, one under the other, inside the group box's usual margins.
void AddLabelledRows(QWidget* box, std::initializer_list<std::pair<int, QWidget*>> rows);

// The save-file dialog of a settings file: "Save file as...", the filter text `filterId`,
// `extension`, and the name of the mode `modeNameId` followed by
// the local date and time. Nothing when cancelled.
std::optional<std::string> AskSettingsFileToSave(QWidget* owner, std::uint32_t filterId,
                                                 const char* extension, std::uint32_t modeNameId);
// The open-file dialog of a settings file: "Select file to load". Nothing when cancelled.
std::optional<std::string> AskSettingsFileToLoad(QWidget* owner, std::uint32_t filterId,
                                                 const char* extension);
// "Warning! Some element is missing ..." with the names of the elements; nothing when none.
void ShowMissingElements(QWidget* owner, const std::vector<std::string>& missing);
// The lines naming the amounts `changes` (each kIdsAmountChanged, or kIdsAmountCapped), the
// first few and how many more; `fieldName` names the field of each on its page.
struct AmountChange;
QString AmountChangeLines(const std::vector<AmountChange>& changes,
                          const std::function<QString(const AmountChange&)>& fieldName);
// A settings file refused for a value the reader cannot take: the file, the element, the range.
struct FileValueRefusal;
QString FileValueRefusedText(const std::string& file, const FileValueRefusal& refusal);
void ShowFileValueRefused(QWidget* owner, const std::string& file, const FileValueRefusal& refusal);
// The save failure with its reason.
void ShowSaveFailure(QWidget* owner, const std::string& reason);

// "OK" (1) and "Cancel" (2) at the right of a new row of `layout`, wired to the dialog's
// accept and reject.
void AddOkCancel(uikit::CDialog* dialog, QBoxLayout* layout);

// Widens the scrolling columns of `grid` whose texts their widths would cut (never narrows).
void FitGridColumns(uikit::CGridCtrl* grid);

} // namespace tolvane
