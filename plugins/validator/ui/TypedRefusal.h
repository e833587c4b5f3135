// A field that refuses, as the user leaves it, a text the validator cannot hold; and the one
// message with which a page's Write refuses such a field.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "model/PageModel.h"

class QLineEdit;
class QWidget;

namespace uikit {
class CGridCtrl;
}

namespace qv4hd {

// The message that refuses `text`; empty when the text is taken.
using TypedCheck = std::function<QString(const QString& text)>;

// Once the user has changed `edit` and leaves it (or presses Enter): a text `check` refuses is
// refused at once with its message, owned by `owner`; the edit keeps what was typed and takes
// the focus back with its text selected, so that the user corrects it there. Leaving it again
// unchanged does not repeat the message (a write names the field instead).
void RefuseWhereTyped(QWidget* owner, QLineEdit* edit, TypedCheck check);

// A count typed as a decimal integer from 0 to `max`, taken as a page's data exchange takes
// it (blanks around it and one leading '+' allowed); nothing for any other text, so that no
// value is cut or wrapped to what the device holds without a word.
std::optional<std::uint32_t> TypedCount(const QString& text, std::uint32_t max);
// "Enter an integer between 0 and <max>."
QString CountRangeMessage(std::uint32_t max);

// The refusal of what is being typed in `grid`'s running edit, empty when no edit runs or its
// cell takes the text: a Write names it instead of ending the edit, which would drop the text
// and write the cell's old value without a word.
QString RefusedGridEdit(const uikit::CGridCtrl& grid);

// A grid cell named for a refusal by its headings: "<corner> <row heading>, <column heading>"
// ("Exit 3, T (ms)").
QString GridFieldName(const uikit::CGridCtrl& grid, int row, int col);

// Write refused before anything reaches the validator: "Page <page>, <field>:\n<range>\nNothing
// was written.", owned by `page`. This message is all the user hears of the write.
void SayRefusedAtWrite(QWidget* page, PageSlot slot, const QString& field, const QString& range);

} // namespace qv4hd
