// Edits a device window shows but has not written, and the question a window asks before it
// shows what the device holds over them.
//
// A window remembers what its controls showed when they last showed the device's values (after
// a read, after a write the device took); the controls hold unwritten edits while they show
// something else. Before a read that would replace them (the device answering again after a
// loss, say) the window asks once whether to read it again, which loses the edits; No keeps
// them on screen for the next write.
#pragma once

#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

class QWidget;

namespace pluginsupport {

// What the input controls below `widget` show, in a form that compares equal exactly when
// nothing was changed: line edits, text edits, combo boxes, buttons that can be checked, spin
// boxes and the cells of item views (grids). A cell's in-place editor adds only what the user
// is typing into it (an open editor whose text differs from its cell's): one that was closed
// still lingers until the event loop frees it, and must not make the state differ then.
QStringList CaptureControlState(const QWidget* widget);

// What a set of controls showed when they last showed the device's values.
//
// What a window writes is not always on its controls: a dialog of its own may edit values
// straight in its model. `unshown` is that part, as the window holds it (empty: none); it is
// remembered and compared beside the controls, so that such an edit counts as one.
class CShownValues {
public:
    // The controls below `widget`, and `unshown`, hold the device's values now.
    void Remember(const QWidget* widget, QString unshown = {}) {
        shown_ = CaptureControlState(widget);
        unshown_ = std::move(unshown);
    }
    // Nothing was shown from the device yet (or it no longer counts).
    void Forget() { shown_.reset(); }
    // True when the controls below `widget`, or `unshown`, hold something other than what was
    // remembered; false while nothing is remembered.
    bool Differ(const QWidget* widget, const QString& unshown = {}) const {
        return shown_.has_value() &&
               (unshown != unshown_ || CaptureControlState(widget) != *shown_);
    }

private:
    std::optional<QStringList> shown_;
    QString unshown_;
};

// Why the window would read the device now.
enum class ReadOverEdits {
    DeviceBack, // the device answers again after it was lost
    ReadBack,   // the window reads back what the device holds after a write it did not take whole
    OtherUnit,  // another unit answers where the one the window's values were read from was
};

// The serial numbers of the two units a question names: the one the window's values were read
// from, and the one on the line now.
struct UnitsNamed {
    QString pagesUnit;
    QString unitOnLine;
};

// The Yes/No question before a read replaces unwritten edits, in the program's language, raised
// on the top-level window of `window` (never on a control a lost device disables). True for
// Yes: read the device again and lose the edits. OtherUnit names `units`, and says that a No
// keeps the edits but that a write asks before it sends them to the unit on the line.
bool AskReadOverEdits(QWidget* window, ReadOverEdits why, const UnitsNamed& units = {});

// The Yes/No question before the window's values, read from one unit, are written to another
// (`units`), raised as AskReadOverEdits raises its own. True for Yes.
bool AskWriteToOtherUnit(QWidget* window, const UnitsNamed& units);

} // namespace pluginsupport
