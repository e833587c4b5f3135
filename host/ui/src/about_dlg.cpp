/*
 * Builds and runs the About box: the program icon, the product name, the version, the legal
 * notice, a link to the maker's web address, and a read-only grid of device versions and builds.
 * The constructor only lays out the controls. Run calls OnInitDialog, which reads the version
 * texts and fills the grid, and then shows the box modally. A click on the link goes through the
 * replaceable opener, which is OpenInBrowser at first, and a warning box names the address when
 * that opener fails.
 */
#include "host/about_dlg.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/version_info.h"
#include "host/about_texts.h"
#include "host/artwork.h"
#include "host/host_resources.h"
#include "host/host_update_check.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace pantegra {
namespace {

// Every row of the grid, the header row included, gets this height in pixels.
constexpr int kRowHeight = 20;
// The least widths of the device, version and build columns, in that order. FillDeviceGrid can
// only widen them.
constexpr int kColumnWidths[] = {205, 70, 70};
const QColor kGridBackground(255, 255, 224);

} // namespace

CAboutDlg::CAboutDlg(const uikit::CResourceModule& texts, QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard), texts_(texts),
      version_(new QLabel(this)), grid_(new uikit::CGridCtrl(this)), opener_(OpenInBrowser) {
    setWindowTitle(texts.DialogText(kAboutDialog, 0));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* product = new QLabel(texts.Text("about.product"), this);
    auto* legal = new QLabel(texts.Text("about.legal"), this);
    // Texts read from files (the version block, the language's library) show as they are,
    // never as markup.
    for (QLabel* label : {product, legal, version_}) {
        label->setTextFormat(Qt::PlainText);
    }
    uikit::SetControlId(version_, static_cast<int>(kAboutVersionId));
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* link = new QLabel(this);
    // Both the address and the link text are escaped, so neither can break the anchor markup built
    // around them.
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(QString::fromUtf8(kMakerWebAddress).toHtmlEscaped(),
                           texts.DialogText(kAboutDialog, kAboutLinkId).toHtmlEscaped()));
    // The program's own markup, a link the user clicks: rich text, while every other label of
    // the box shows its text as it is. The click goes to OnLinkClick, never straight to a
    // browser.
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(false);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    uikit::SetControlId(link, static_cast<int>(kAboutLinkId));
    connect(link, &QLabel::linkActivated, this, [this] { OnLinkClick(); });

    auto* group = new QGroupBox(texts.Text("about.devices"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grid_);
    uikit::SetControlId(grid_, static_cast<int>(kAboutGridId));
    grid_->setAccessibleName(QStringLiteral("Version Grid"));
    grid_->SetEditable(false);
    grid_->EnableSelection(false);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(texts.DialogText(kAboutDialog, 1), QDialogButtonBox::AcceptRole);
    // Being the default button, OK is what Enter presses.
    ok->setDefault(true);
    uikit::SetControlId(ok, 1);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });

    auto* texts_column = new QVBoxLayout;
    texts_column->addWidget(product);
    texts_column->addWidget(version_);
    texts_column->addWidget(legal);
    texts_column->addWidget(link);
    auto* top = new QGridLayout;
    top->addWidget(icon, 0, 0, Qt::AlignTop);
    top->addLayout(texts_column, 0, 1);
    top->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    SetTemplateSize(272, 155);
}

void CAboutDlg::OnInitDialog() {
    const CVersionInfo info;
    // A version the block lacks arrives as an empty string, so VersionDisplayText always receives
    // two strings.
    version_->setText(QString::fromStdString(VersionDisplayText(
        info.GetProductVersion().value_or(""), info.GetFileVersion().value_or(""))));
    FillDeviceGrid();
}

int CAboutDlg::Run() {
    OnInitDialog();
    return DoModal();
}

void CAboutDlg::OnLinkClick() {
    // The warning shows both when no opener is set and when the opener reports failure. The
    // address fills the first place marker of string kIdsOpenerFailed.
    if (!opener_ || !opener_(kMakerWebAddress)) {
        uikit::MessageBox(this,
                          texts_.String(kIdsOpenerFailed).arg(QString::fromUtf8(kMakerWebAddress)),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    }
}

void CAboutDlg::FillDeviceGrid() {
    const std::vector<DeviceVersionRow> rows = DeviceVersionRows(devices_);
    // Redraw stays off while the rows, texts and widths change, and is turned back on only after
    // the last column width is set.
    grid_->SetRedraw(false);
    // One fixed header row sits above the device rows, so three devices give four rows and an
    // empty list leaves only the header.
    grid_->SetRowCount(static_cast<int>(rows.size()) + 1);
    grid_->SetColumnCount(3);
    grid_->SetFixedRowCount(1);
    grid_->SetDefaultBkColour(kGridBackground);
    for (int row = 0; row < grid_->GetRowCount(); ++row) {
        grid_->SetRowHeight(row, kRowHeight);
    }
    grid_->SetItemText(0, 0, texts_.String(kIdsDeviceColumn));
    grid_->SetItemText(0, 1, texts_.String(kIdsVersionColumn));
    grid_->SetItemText(0, 2, texts_.String(kIdsBuildColumn));
    int row = 1;
    for (const DeviceVersionRow& r : rows) {
        grid_->SetItemText(row, 0, QString::fromStdString(r.name));
        grid_->SetItemText(row, 1, QString::fromStdString(r.version));
        grid_->SetItemText(row, 2, QString::fromStdString(r.build));
        ++row;
    }
    // The widths suit the original's small dialog font; a column whose text would be cut
    // here is widened to fit it.
    const QFontMetrics metrics(grid_->font());
    for (int col = 0; col < 3; ++col) {
        int widest = kColumnWidths[col];
        for (int r = 0; r < grid_->GetRowCount(); ++r) {
            // A column takes the width of its widest text plus 12 pixels, but never less than its
            // least width. For example, a version text 80 pixels wide makes the second column 92
            // pixels instead of 70.
            widest = std::max(widest, metrics.horizontalAdvance(grid_->GetItemText(r, col)) + 12);
        }
        grid_->SetColumnWidth(col, widest);
    }
    grid_->SetRedraw(true);
}

} // namespace pantegra
