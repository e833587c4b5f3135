// A device window inside the host's multiple-document area: placed by the host's instance
// number, optionally without a close box, deleting itself when closed.
#pragma once

#include <functional>

#include <QPoint>
#include <QSize>
#include <QStringList>

#include "uikit/dialog.h"

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;

namespace uikit {

// The multiple-document area of the host's main frame (its central widget, or the first
// QMdiArea inside it); nullptr when it has none.
QMdiArea* MdiAreaOf(QMainWindow* hostFrame);

class CMdiChild : public CDialog {
    Q_OBJECT
public:
    explicit CMdiChild(DialogKeys keys = DialogKeys::Swallow);
    // Runs the destroy hook last, whatever destroyed the window (its own close or the
    // destruction of the host's area). Derived windows stop their threads and release what
    // they hold in their own destructors, which run before it.
    ~CMdiChild() override;

    // The one cascade rule every device window follows. Top-left corner of window n in the
    // area: x = ((n - 1) mod 10) * 30, y = ((n - 1) mod 10) * 50, computed in 16-bit unsigned
    // arithmetic as the host counts: ten windows step down and to the right, the eleventh
    // starts again at the corner, and the counter's wrap to 0 stays on the grid.
    static QPoint InstancePosition(unsigned instanceNumber);

    // Where window n of `size` (with its frame) opens in an area of `client` pixels: on the
    // cascade at InstancePosition while that place holds it whole; where it would not, the
    // cascade starts again from the top among the places that do. A window larger than the
    // area opens at its corner.
    static QPoint CascadePosition(unsigned instanceNumber, const QSize& size, const QSize& client);

    // Makes the window a sub-window of `area`, keeping its size (its size if it was resized,
    // else its size hint), moves it to CascadePosition in the area's client part (at
    // InstancePosition while the area is not shown), shows it and gives it the focus.
    // False when `area` is null.
    bool ShowInMdiArea(QMdiArea* area, unsigned instanceNumber);

    // Makes the window the one the user works in: restored when it was minimized, raised to
    // the front of its area and active, with the focus.
    void BringToFront();

    // Shows or removes the close box (and system menu); without it the user cannot close the
    // window, only DestroyWindow can. Works before or after ShowInMdiArea.
    void SetCloseBox(bool shown);
    bool HasCloseBox() const { return closeBox_; }

    // Called once when the window object goes, after the derived destructors.
    void SetDestroyHook(std::function<void()> hook);

    // Closes the window; it (and its sub-window) are deleted from the event loop.
    void DestroyWindow();
    // A close asked from outside the window (the host's Windows dialog), handled as the
    // window's Cancel button would handle it: OnCancel, whether or not the window has a close
    // box. While the window's own Cancel button (control IDCANCEL among its direct children) is
    // disabled the window is busy: nothing happens but a beep, and the result is false. A
    // window that closes once it is no longer busy says so by overriding it.
    virtual bool RequestClose();
    // The host's exit has waited its limit for the window, which is still closing: whatever it
    // still does on its device stops at its next exchange, so that the program ends within
    // moments. Returns what that leaves not completed for certain, each named as the user asked
    // for it (a change that never reached the device); empty when nothing. A write on the line
    // may still end whole with the exchange in flight: it is told once that has ended.
    virtual QStringList StopForExit() { return {}; }
    // After StopForExit: true once what was on the line when it came has ended.
    virtual bool ExitStopSettled() const { return true; }
    // After StopForExit: the writes on the line when it came that did not end whole (those still
    // on the line, when asked before they settled), each named as the user asked for it. The
    // window goes only once this has been asked (the host's exit asks every window it stopped).
    virtual QStringList TakeExitOutcome() { return {}; }
    bool IsDestroying() const { return destroying_; }

    QMdiSubWindow* SubWindow() const;

    // Lays `bar` along the window's bottom edge, flush with its left, right and bottom edges
    // whatever the margins of the window's layout, whose content ends above it. The bar
    // becomes a child of the window and leaves any layout it was in.
    void SetStatusBar(QStatusBar* bar);
    QStatusBar* StatusBar() const { return statusBar_; }

protected:
    // Both close the window; override to stop threads or ask first.
    void OnOK() override;
    void OnCancel() override;
    // The close box (or a close of the sub-window) runs OnCancel.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplySubWindowFlags();
    void PlaceStatusBar();

    bool closeBox_ = true;
    bool destroying_ = false;
    std::function<void()> destroyHook_;
    QStatusBar* statusBar_ = nullptr;
    int layoutBottomMargin_ = 0;
};

} // namespace uikit
