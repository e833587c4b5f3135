// Dialog base: data exchange, modal and modeless use, and the Enter and Escape keys.
#include "uikit/dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVariant>

#include "uikit/message_box.h"

namespace uikit {
namespace {

// Where a control placed in dialog units keeps its rectangle.
constexpr const char* kTemplateRectProperty = "uikitTemplateRect";

} // namespace

CDialog::CDialog(QWidget* parent, DialogKeys keys)
    : QDialog(parent), keys_(keys), endCode_(IDCANCEL) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    endCode_ = IDCANCEL;
    exec();
    return endCode_;
}

void CDialog::ShowModeless() {
    show();
    raise();
    activateWindow();
}

void CDialog::EndDialog(int result) {
    done(result == IDCANCEL ? QDialog::Rejected : result);
}

void CDialog::done(int result) {
    endCode_ = result == QDialog::Rejected ? IDCANCEL : result;
    QDialog::done(result);
}

void CDialog::SetTemplateSize(int widthUnits, int heightUnits) {
    templateSize_ = QSize(widthUnits, heightUnits);
    ApplyTemplateGeometry();
}

void CDialog::PlaceControl(QWidget* control, const QRect& units) {
    control->setProperty(kTemplateRectProperty, units);
    control->setGeometry(MapDialogRect(BaseUnits(), units));
}

DialogBaseUnits CDialog::BaseUnits() const {
    return BaseUnitsOf(font());
}

void CDialog::ApplyTemplateGeometry() {
    const DialogBaseUnits base = BaseUnits();
    if (templateSize_.isValid()) {
        setFixedSize(MapDialogSize(base, templateSize_));
    }
    for (QWidget* control : findChildren<QWidget*>()) {
        const QVariant units = control->property(kTemplateRectProperty);
        if (units.isValid()) {
            control->setGeometry(MapDialogRect(base, units.toRect()));
        }
    }
}

void CDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ApplyTemplateGeometry();
    }
}

void CDialog::SetAsChildPage() {
    childPage_ = true;
    setWindowFlags(Qt::Widget);
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CDialog::accept() {
    OnOK();
}
void CDialog::reject() {
    OnCancel();
}

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::OnOK() {
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnEnterKey() {
    if (keys_ == DialogKeys::Standard)
        OnOK();
}

void CDialog::OnEscapeKey() {
    if (keys_ == DialogKeys::Standard)
        OnCancel();
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    // Keys reach the dialog when the focused control did not use them.
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    const bool enter = plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    if (!enter && !escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (childPage_) {
        event->ignore(); // on to the window the page is in
        return;
    }
    event->accept();
    if (enter)
        OnEnterKey();
    else
        OnEscapeKey();
}

void CDialog::showEvent(QShowEvent* event) {
    // In a dialog Qt lets Enter press the focused (or default) button; where Enter must do
    // nothing, no button may take it.
    if (keys_ == DialogKeys::Swallow) {
        const auto buttons = findChildren<QPushButton*>();
        for (QPushButton* b : buttons) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    }
    QDialog::showEvent(event);
}

} // namespace uikit
