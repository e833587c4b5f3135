// Dialog base: data exchange, modal and modeless use, and the Enter and Escape keys.
#include "uikit/dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>

#include "uikit/message_box.h"
#include "uikit/modal_runs.h"
#include "uikit/owned_windows.h"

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
    // A modal dialog is the one window the user can answer: its owner's state does not grey it.
    KeepAnswerable(this);
    // The dialog may go while it runs (its owner's window deleted): then it was not answered.
    const QPointer<CDialog> self(this);
    {
        const CModalRun run;
        exec();
    }
    return self.isNull() ? IDCANCEL : endCode_;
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

namespace {

// The width a control's text needs with the style's margins round it (a button's style adds no
// minimum width here: a short text fits a narrow button).
int WidthForText(const QWidget* control) {
    const auto* button = qobject_cast<const QPushButton*>(control);
    if (button == nullptr)
        return control->sizeHint().width();
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle* style = button->style();
    int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
                style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    if (button->autoDefault())
        width += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
    return width;
}

} // namespace

void CDialog::WidenToText(QWidget* control, std::initializer_list<QWidget*> movedRight) {
    const QVariant placed = control->property(kTemplateRectProperty);
    if (!placed.isValid())
        return;
    QRect units = placed.toRect();
    const DialogBaseUnits base = BaseUnits();
    const int needed = WidthForText(control);
    int added = 0;
    while (MapDialogRect(base, units).width() < needed) {
        units.setWidth(units.width() + 1);
        ++added;
    }
    if (added == 0)
        return;
    PlaceControl(control, units);
    for (QWidget* moved : movedRight) {
        const QVariant at = moved->property(kTemplateRectProperty);
        if (at.isValid())
            PlaceControl(moved, at.toRect().translated(added, 0));
    }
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
    // Labels show the program's texts, and texts read from devices and files (serial numbers,
    // names, file names): shown as they are, never read as markup. A label that chose a format
    // of its own keeps it.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
    QDialog::showEvent(event);
}

} // namespace uikit
