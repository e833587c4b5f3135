#include "uikit/test/text_fit.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"

namespace uikit::test {
namespace {

QString DescribeControl(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(w->objectName());
    if (const int id = ControlId(w); id != 0)
        name += QStringLiteral(" id %1").arg(id);
    return name;
}

// The width of the widest line of `text` as the control draws it (an '&' marks a mnemonic).
int TextWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

// Widest line, without mnemonic handling (header texts are drawn as they are).
int PlainWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void Add(std::vector<CutText>& out, const QString& control, const QString& text, int needed,
         int room) {
    if (needed > room)
        out.push_back({control, text, needed, room});
}

// The height of the text's lines in the control's font against the height it is drawn in.
void AddHeight(std::vector<CutText>& out, const QWidget* w, const QString& text, int room) {
    const QFontMetrics metrics = w->fontMetrics();
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    Add(out, DescribeControl(w) + QStringLiteral(" (height)"), text,
        metrics.height() + (lines - 1) * metrics.lineSpacing(), room);
}

void CheckButton(const QPushButton* button, std::vector<CutText>& out) {
    if (button->text().isEmpty())
        return;
    const QStyle* style = button->style();
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    int needed = TextWidth(button->fontMetrics(), button->text());
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4; // the style's gap between icon and text
    if (button->menu())
        needed += style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    // What the style adds round the contents, as its size hint does before any minimum width.
    needed += style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
              2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    if (option.features & QStyleOptionButton::AutoDefaultButton)
        needed += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
    Add(out, DescribeControl(button), button->text(), needed, button->width());
    AddHeight(out, button, button->text(), button->height());
}

// Check boxes and radio buttons: their size hint is the indicator, the gap and the text.
void CheckIndicatorButton(const QAbstractButton* button, std::vector<CutText>& out) {
    if (button->text().isEmpty())
        return;
    Add(out, DescribeControl(button), button->text(), button->sizeHint().width(), button->width());
    AddHeight(out, button, button->text(), button->height());
}

void CheckLabel(const QLabel* label, std::vector<CutText>& out) {
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    if (!label->wordWrap()) {
        Add(out, DescribeControl(label), label->text(), label->sizeHint().width(), label->width());
        AddHeight(out, label, label->text(), label->contentsRect().height());
        return;
    }
    // A wrapped label breaks between words: the longest word needs the width, the lines the
    // height.
    const QRect contents = label->contentsRect();
    const int margins = label->width() - contents.width() + 2 * label->margin();
    int widest = 0;
    const QString plain = Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText
                              ? QString()
                              : label->text();
    for (const QString& word :
         plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
    Add(out, DescribeControl(label), label->text(), widest + margins, label->width());
    const int height = label->heightForWidth(label->width());
    if (height > label->height())
        out.push_back({DescribeControl(label) + QStringLiteral(" (height)"), label->text(), height,
                       label->height()});
}

void CheckGroupBox(const QGroupBox* box, std::vector<CutText>& out) {
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    // The style sizes the title's rectangle from its text (and check box) and places it by the
    // alignment; past the box's edge the title is cut. The program draws group boxes in the
    // Windows look, whose title stands inside the frame's margins, whatever the style of the
    // rest: the title must fit there too.
    static QStyle* const windows = QStyleFactory::create(QStringLiteral("Windows"));
    int needed = 0;
    for (const QStyle* style :
         {static_cast<const QStyle*>(box->style()), static_cast<const QStyle*>(windows)}) {
        if (!style)
            continue;
        const QRect title =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The Windows look keeps as much margin after the title as before it.
        const int after = style == windows ? title.left() : 0;
        needed = std::max(needed, title.right() + 1 + after);
    }
    Add(out, DescribeControl(box), box->title(), needed, box->width());
}

QFont SectionFont(const QHeaderView* header, int section) {
    const QVariant font = header->model()->headerData(section, header->orientation(), Qt::FontRole);
    return font.isValid() ? font.value<QFont>().resolve(header->font()) : header->font();
}

void CheckHeader(const QHeaderView* header, std::vector<CutText>& out) {
    const QAbstractItemModel* model = header->model();
    if (!model || header->isHidden())
        return;
    const QString owner = DescribeControl(header->parentWidget() ? header->parentWidget() : header);
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int s = 0; s < header->count(); ++s) {
        if (header->isSectionHidden(s))
            continue;
        const QString text =
            model->headerData(s, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        int needed = PlainWidth(QFontMetrics(SectionFont(header, s)), text) + 2 * margin;
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == s)
            needed += header->height() / 2 + 2 * margin; // the arrow's room beside the label
        const int room = horizontal ? header->sectionSize(s) : header->width();
        Add(out, QStringLiteral("%1 %2 header %3").arg(owner, horizontal ? "column" : "row").arg(s),
            text, needed, room);
    }
}

// The grid's corner cell (drawn over the corner at the row header's width) and its fixed cells
// that are not headers (a second fixed row or column scrolls with the cells).
void CheckGrid(const CGridCtrl* grid, std::vector<CutText>& out) {
    if (grid->GetFixedRowCount() > 0 && grid->GetFixedColumnCount() > 0 &&
        grid->verticalHeader()->isVisible()) {
        const QString text = grid->GetItemText(0, 0);
        const int margin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid);
        if (!text.isEmpty())
            Add(out, DescribeControl(grid) + QStringLiteral(" corner"), text,
                PlainWidth(QFontMetrics(grid->GetCell(0, 0)->GetFont()
                                            ? *grid->GetCell(0, 0)->GetFont()
                                            : grid->horizontalHeader()->font()),
                           text) +
                    2 * margin,
                grid->verticalHeader()->width());
    }
    for (int r = 0; r < grid->GetRowCount(); ++r) {
        for (int c = 0; c < grid->GetColumnCount(); ++c) {
            const bool header = r == 0 || c == 0;
            if (!grid->IsCellFixed(r, c) || header || !grid->IsTextCut(r, c))
                continue;
            out.push_back({DescribeControl(grid) + QStringLiteral(" fixed cell %1,%2").arg(r).arg(c),
                           grid->GetItemText(r, c), 0, grid->GetColumnWidth(c)});
        }
    }
}

} // namespace

std::vector<CutText> FindCutTexts(const QWidget* root) {
    // A text changed a moment ago has asked for a new layout: measure the layout it gets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<CutText> out;
    QList<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        widgets << w;
    for (const QWidget* w : widgets) {
        if (w != root && !w->isVisibleTo(root))
            continue;
        if (const auto* button = qobject_cast<const QPushButton*>(w))
            CheckButton(button, out);
        else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
            CheckIndicatorButton(static_cast<const QAbstractButton*>(w), out);
        else if (const auto* label = qobject_cast<const QLabel*>(w))
            CheckLabel(label, out);
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            CheckGroupBox(box, out);
        else if (const auto* header = qobject_cast<const QHeaderView*>(w))
            CheckHeader(header, out);
        if (const auto* grid = qobject_cast<const CGridCtrl*>(w))
            CheckGrid(grid, out);
    }
    return out;
}

void ExpectTextsFit(const QWidget* root, const std::string& where) {
    for (const CutText& cut : FindCutTexts(root)) {
        ADD_FAILURE() << where << ": " << cut.control.toStdString() << " \""
                      << cut.text.toStdString() << "\" needs " << cut.needed << " px, has "
                      << cut.room;
    }
}

} // namespace uikit::test
