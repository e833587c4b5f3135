/*
 * Builds the controls and messages the key-system pages share: coloured owner-drawn group boxes
 * with captions from the plug-in's dialog texts, radio groups and labelled field rows inside them,
 * OK/Cancel rows, and the settings-file dialogs. A box comes from ColouredGroupBox first and is
 * then filled by RadioGroupBox or AddLabelledRows. FitCaptionWidth reads the box's layout and
 * caption, so it belongs after both are set. The message helpers fill resource texts with arg()
 * and show them in plain or warning boxes.
 */
#include "ui/DialogParts.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <pluginsupport/SxGroupBox.h>

#include "files/SettingsFile.h"
#include "model/ModeModel.h"
#include "pluginsupport_ui/ChangeList.h"
#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabCtrl.h"
#include "uikit/dialog.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"

namespace tolvane {

CSxGroupBox* ColouredGroupBox(QWidget* parent, std::uint32_t templateId, int id,
                              const QColor& color, int weight, int lineWidth, int tenthsOfPoint) {
    // The box's control id is also the key its caption text is looked up by.
    auto* box = WithId(new CSxGroupBox(parent), id);
    const CSxGroupBox::FontDescription font{QStringLiteral("Arial"), tenthsOfPoint, weight, false};
    box->SetFont(&font);
    box->SetCaptionBoxHeight(11);
    box->SetLineWidth(lineWidth);
    box->SetFrameColor(color);
    box->SetHighlightColor(color);
    box->SetCaptionColor(color);
    // The resource module sets the texts of known widget kinds only; the caption is ours.
    box->SetText(KeySystemResources().DialogText(templateId, static_cast<std::uint32_t>(id)),
                 false);
    return box;
}

void FitCaptionWidth(CSxGroupBox* box) {
    // The caption is drawn with a blank on each side, after a margin and the frame's line.
    const QFontMetrics metrics(box->CaptionFont());
    const int caption = metrics.horizontalAdvance(QStringLiteral(" %1 ").arg(box->Caption()));
    // A minimum width replaces what the box's content asks for: keep the larger of the two.
    const int content = box->layout() != nullptr ? box->layout()->minimumSize().width() : 0;
    // Example: a line width of 2 and a caption 60 pixels wide give 60 + 2 * (2 + 8) = 80, and a
    // layout asking for 120 keeps 120.
    box->setMinimumWidth(std::max(content, caption + 2 * (box->LineWidth() + 8)));
}

CSxGroupBox* RadioGroupBox(QWidget* parent, std::uint32_t templateId, int boxId,
                           std::initializer_list<int> radioIds, const QColor& color, int weight,
                           int lineWidth, int tenthsOfPoint, QButtonGroup** group) {
    CSxGroupBox* box =
        ColouredGroupBox(parent, templateId, boxId, color, weight, lineWidth, tenthsOfPoint);
    auto* layout = new QVBoxLayout(box);
    // These are the same margins the key page gives its own boxes, so the contents of all boxes
    // line up.
    layout->setContentsMargins(6, 14, 6, 4);
    layout->setSpacing(0);
    *group = new QButtonGroup(box);
    // Group ids are positions in radioIds counted from 0, apart from the control ids, so
    // ShowChoice takes a position.
    int index = 0;
    for (int id : radioIds) {
        auto* radio = WithId(new QRadioButton(box), id);
        (*group)->addButton(radio, index++);
        layout->addWidget(radio);
    }
    return box;
}

// An exclusive group will not uncheck its last checked button. Lifting exclusivity while every
// button is set lets an index such as -1 leave all of them unchecked.
void ShowChoice(QButtonGroup* group, int index) {
    group->setExclusive(false); // so that "none chosen" can be shown
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(group->id(button) == index);
    }
    group->setExclusive(true);
}

void AddOkCancel(uikit::CDialog* dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    auto* ok = WithId(new QPushButton(dialog), 1);
    auto* cancel = WithId(new QPushButton(dialog), 2);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dialog, &uikit::CDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &uikit::CDialog::reject);
}

std::optional<std::string> AskSettingsFileToSave(QWidget* owner, std::uint32_t filterId,
                                                 const char* extension, std::uint32_t modeNameId) {
    uikit::FileDialogRequest request;
    request.owner = owner;
    request.title = Text(kIdsSaveFileAs);
    request.filter = Text(filterId);
    request.defaultExtension = QString::fromLatin1(extension);
    // The name ends in day, month, year, then hour and minute with no separator, so two saves in
    // one minute propose the same name.
    request.defaultName = Text(modeNameId) +
                          QDateTime::currentDateTime().toString(QStringLiteral("-dd-MM-yyyy-HHmm"));
    const auto path = uikit::GetSaveFileName(request);
    // A cancelled dialog yields no path, and the caller gets nullopt.
    if (!path) {
        return std::nullopt;
    }
    return path->toStdString();
}

std::optional<std::string> AskSettingsFileToLoad(QWidget* owner, std::uint32_t filterId,
                                                 const char* extension) {
    uikit::FileDialogRequest request;
    request.owner = owner;
    request.title = Text(kIdsSelectFileToLoad);
    request.filter = Text(filterId);
    request.defaultExtension = QString::fromLatin1(extension);
    // Only the load request carries the settings-file size bound; the save request sets none.
    request.maxBytes = kMaxSettingsFileBytes;
    const auto path = uikit::GetOpenFileName(request);
    if (!path) {
        return std::nullopt;
    }
    return path->toStdString();
}

void ShowMissingElements(QWidget* owner, const std::vector<std::string>& missing) {
    // An empty list shows nothing, so callers can pass any result without checking it first.
    if (missing.empty()) {
        return;
    }
    QStringList names;
    for (const std::string& name : missing) {
        names << QString::fromStdString(name);
    }
    uikit::MessageBox(owner, Text(kIdsElementMissing) + QStringLiteral("\n\n") +
                                 names.join(QStringLiteral(", ")));
}

QString AmountChangeLines(const std::vector<AmountChange>& changes,
                          const std::function<QString(const AmountChange&)>& fieldName) {
    // ListedChanges decides how many lines appear. Each index it asks for formats one change: the
    // capped or changed text, filled with the page title, the field's name, and the amount before
    // and after.
    return pluginsupport::ListedChanges(static_cast<qsizetype>(changes.size()), [&](qsizetype i) {
        const AmountChange& c = changes[static_cast<std::size_t>(i)];
        return Text(c.capped ? kIdsAmountCapped : kIdsAmountChanged)
            .arg(Text(ReaderPageTitleId(c.place.page)), fieldName(c),
                 QString::fromStdString(c.before), QString::fromStdString(c.after));
    });
}

// The file, element, minimum and maximum fill the text's placeholders in that order.
QString FileValueRefusedText(const std::string& file, const FileValueRefusal& refusal) {
    return Text(kIdsFileValueRefused)
        .arg(QString::fromStdString(file), QString::fromStdString(refusal.element),
             QString::fromStdString(refusal.minimum), QString::fromStdString(refusal.maximum));
}

QString FieldCaption(std::uint32_t templateId, int id) {
    QString text = KeySystemResources().DialogText(templateId, static_cast<std::uint32_t>(id));
    // An ampersand marks a mnemonic in control texts, so it is removed to let the name read
    // plainly in a message.
    text.remove(QLatin1Char('&'));
    // Example: "&Credit: " becomes "Credit". Trailing colons and spaces go in any mix, and a text
    // made only of them becomes empty.
    while (!text.isEmpty() && (text.back() == QLatin1Char(':') || text.back().isSpace())) {
        text.chop(1);
    }
    return text;
}

void ShowFileValueRefused(QWidget* owner, const std::string& file,
                          const FileValueRefusal& refusal) {
    uikit::MessageBox(owner, FileValueRefusedText(file, refusal), uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Warning);
}

void ShowSaveFailure(QWidget* owner, const std::string& reason) {
    uikit::MessageBox(owner, Text(kIdsModeFileSaveFailed).arg(QString::fromStdString(reason)),
                      uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

void FitGridColumns(uikit::CGridCtrl* grid) {
    const QFontMetrics metrics(grid->font());
    // Fixed columns keep their width. Each scrolling column starts from its current width and
    // grows to its widest cell text plus 8 pixels, fixed rows included, so it never narrows.
    for (int c = grid->GetFixedColumnCount(); c < grid->GetColumnCount(); ++c) {
        int widest = grid->GetColumnWidth(c);
        for (int r = 0; r < grid->GetRowCount(); ++r) {
            widest = std::max(widest, metrics.horizontalAdvance(grid->GetItemText(r, c)) + 8);
        }
        grid->SetColumnWidth(c, widest);
    }
}

void AddLabelledRows(QWidget* box, std::initializer_list<std::pair<int, QWidget*>> rows) {
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(6, 14, 6, 4);
    layout->setVerticalSpacing(1);
    int row = 0;
    for (const auto& [label, field] : rows) {
        // Each pair takes one row, with the label in column 0 carrying the pair's first value as
        // its control id, and the field as given in column 1.
        layout->addWidget(WithId(new QLabel(box), label), row, 0);
        layout->addWidget(field, row++, 1);
    }
}

} // namespace tolvane
