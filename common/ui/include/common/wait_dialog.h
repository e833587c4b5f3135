// "Please wait..." while the program searches or works: a small modeless window without a
// parent, shown and painted at once, kept painted by its owner between steps of the work
// (which runs on the user-interface thread), and closed by deleting it.
#pragma once

#include <QString>

#include "uikit/dialog.h"

class QLabel;

namespace pantegra {

inline constexpr int kWaitTextControlId = 1006;

class CWaitDialog : public uikit::CDialog {
    Q_OBJECT
public:
    // The host shows "scanning ports and protocols..."; a module with a window of its own
    // gives its text.
    explicit CWaitDialog(const QString& text = QStringLiteral("scanning ports and protocols..."),
                         const QString& caption = QStringLiteral("Please wait..."));

    // Centres the window on the mouse position, shows it and paints it at once.
    void ShowNow();
    // Paints what is pending; the caller's work does not pump messages otherwise. User input
    // stays queued until the work is over.
    void KeepPainted();

    QString Text() const;

private:
    QLabel* text_;
};

} // namespace pantegra
