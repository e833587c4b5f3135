// Base of every dialog, page and device window: data exchange, and Enter and Escape keys that
// close nothing unless the dialog asks for it.
#pragma once

#include <initializer_list>

#include <QDialog>
#include <QRect>
#include <QSize>

#include "uikit/data_exchange.h"
#include "uikit/dialog_units.h"

namespace uikit {

enum class DialogKeys {
    Swallow,  // Enter and Escape do nothing (and Enter does not press a focused button)
    Standard, // Enter runs OnOK, Escape runs OnCancel
};

class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(QWidget* parent = nullptr, DialogKeys keys = DialogKeys::Swallow);
    ~CDialog() override;

    // Runs the dialog modally and returns IDOK, IDCANCEL or the code given to EndDialog.
    int DoModal();
    // Shows the dialog without blocking, raised and active.
    void ShowModeless();
    // Ends a modal run with `result` (IDOK, IDCANCEL, ...); a modeless dialog is hidden.
    void EndDialog(int result);
    // Turns the dialog into a plain child widget of its parent: a page inside a window. A page
    // leaves Enter and Escape to the window it is in.
    void SetAsChildPage();

    // Runs DoDataExchange in the given direction; false when saving failed (the message has
    // been shown and the focus is on the failing control).
    bool UpdateData(bool saveAndValidate = true);

    DialogKeys Keys() const { return keys_; }

    // A dialog built from a template: its size (the client area) in dialog units of its
    // font, fixed as a template dialog's is. Followed again when the font changes.
    void SetTemplateSize(int widthUnits, int heightUnits);
    // The size given to SetTemplateSize; invalid when the dialog has none.
    QSize TemplateSize() const { return templateSize_; }
    // Places `control` at `units` (left, top, width, height in dialog units), again whenever
    // the font changes.
    void PlaceControl(QWidget* control, const QRect& units);
    // Widens `control`, placed in dialog units, to the width its text needs in its font, and
    // moves the placed controls of `movedRight` right by as many units: a text that is longer
    // in another language shows whole. Nothing moves when the text fits.
    void WidenToText(QWidget* control, std::initializer_list<QWidget*> movedRight = {});
    // The base units of the dialog's font.
    DialogBaseUnits BaseUnits() const;

    // QDialog: accept() runs OnOK, reject() (also closing the window) runs OnCancel.
    void accept() override;
    void reject() override;
    void done(int result) override;

protected:
    // Moves values between controls and variables with the DDX_ functions.
    virtual void DoDataExchange(CDataExchange& dx);
    // OK: UpdateData(true) and, when it succeeds, EndDialog(IDOK).
    virtual void OnOK();
    // Cancel: EndDialog(IDCANCEL).
    virtual void OnCancel();
    // The Enter and Escape keys: nothing for DialogKeys::Swallow, OnOK and OnCancel for
    // DialogKeys::Standard.
    virtual void OnEnterKey();
    virtual void OnEscapeKey();

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyTemplateGeometry();

    DialogKeys keys_;
    int endCode_;
    bool childPage_ = false;
    QSize templateSize_;
};

} // namespace uikit
