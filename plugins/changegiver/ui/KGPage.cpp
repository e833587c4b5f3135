// Default behaviour of the change-giver pages, their registration, and the control state the
// pages compare to tell whether they hold changes.
#include "ui/KGPage.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace cambiora {
namespace {

// Filled while the plug-in is loaded (static registrations), read-only afterwards.
CKGPageSet& Registered() {
    static CKGPageSet set;
    return set;
}

void CaptureItemView(const QAbstractItemView* view, QStringList& out) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr) {
        return;
    }
    out << QStringLiteral("view %1x%2").arg(model->rowCount()).arg(model->columnCount());
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            out << model->data(index, Qt::DisplayRole).toString()
                << model->data(index, Qt::CheckStateRole).toString();
        }
    }
}

} // namespace

std::uint32_t PageTabTextId(KGPageSlot slot) {
    return 115 + static_cast<std::uint32_t>(slot);
}

std::uint32_t PageTemplateId(KGPageSlot slot) {
    constexpr std::array<std::uint32_t, kKGPageCount> kTemplates = {14003, 14004, 14005,
                                                                    14007, 14006, 14008};
    return kTemplates.at(static_cast<std::size_t>(slot));
}

CKGPage::CKGPage(KGPageSlot slot) : slot_(slot) {
    SetAsChildPage();
}

CKGPage::~CKGPage() = default;

void CKGPage::ImageToControls() {}

bool CKGPage::ControlsToImage() {
    return true;
}

void CKGPage::ShowChangedFields(const KGChangedFields&) {}

bool CKGPage::HoldsChanges() const {
    return CaptureControlState(this) != shown_;
}

void CKGPage::RememberShownValues() {
    shown_ = CaptureControlState(this);
}

CKGPageRegistration::CKGPageRegistration(KGPageSlot slot, CKGPageFactory factory) {
    Registered().pages[slot] = std::move(factory);
}

CKGPageSet LandedPages() {
    return Registered();
}

QStringList CaptureControlState(const QWidget* widget) {
    QStringList out;
    for (const QWidget* child : widget->findChildren<QWidget*>()) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(child)) {
            out << edit->text();
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(child)) {
            out << text->toPlainText();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(child)) {
            out << rich->toPlainText();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(child)) {
            out << QString::number(combo->currentIndex()) << combo->currentText();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
            if (button->isCheckable()) {
                out << QString::number(button->isChecked());
            }
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(child)) {
            out << spin->text();
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(child)) {
            CaptureItemView(view, out);
        }
    }
    return out;
}

} // namespace cambiora
