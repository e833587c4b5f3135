/*
 * Builds a folder chooser: a QFileSystemModel that lists only folders, from the root, feeds a tree
 * showing just the name column, with a status label and an edit below it. Picking a tree row
 * copies its absolute path into path_, the label and the edit, while typing in the edit replaces
 * path_ alone. OK cuts the edit text to 260 characters and closes the dialog only when
 * EnsureFolderExists returns 0. A hook shared by every instance, when set, is run once the modal
 * loop has started, so a test can act in place of the user.
 */
#include "ui/PathDialog.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "model/FolderPath.h"
#include "ui/TallivonTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tallivon {
namespace {

// A function-local static gives one hook for the whole process, built on first use.
CPathDialog::Hook& PathHook() {
    static CPathDialog::Hook hook;
    return hook;
}

} // namespace

// The old hook is moved out before the new one is moved in, so a caller can put the previous one
// back afterwards.
CPathDialog::Hook CPathDialog::SetHook(Hook hook) {
    Hook previous = std::move(PathHook());
    PathHook() = std::move(hook);
    return previous;
}

CPathDialog::CPathDialog(QWidget* owner, const QString& caption, const QString& text,
                         const QString& startFolder)
    : uikit::CDialog(owner, uikit::DialogKeys::Standard), edit_(new QLineEdit(this)),
      ok_(new QPushButton(this)), status_(new QLabel(this)), tree_(new QTreeView(this)),
      model_(new QFileSystemModel(this)) {
    setWindowTitle(caption);
    uikit::SetControlId(edit_, kIdPathEdit);
    uikit::SetControlId(ok_, uikit::IDOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text, this));
    // The model's listing thread uses icons_, which is why the destructor deletes model_ before
    // members are destroyed.
    model_->setIconProvider(&icons_);
    // AllDirs with NoDotAndDotDot lists folders only, without the "." and ".." entries.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    tree_->setModel(model_);
    // Column 0 holds the names; every later column (size, type, date) is hidden.
    for (int c = 1; c < model_->columnCount(); ++c) {
        tree_->hideColumn(c);
    }
    tree_->header()->hide();
    layout->addWidget(tree_);
    layout->addWidget(status_);
    layout->addWidget(edit_);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(this);
    uikit::SetControlId(cancel, uikit::IDCANCEL);
    row->addStretch();
    row->addWidget(ok_);
    row->addWidget(cancel);
    layout->addLayout(row);
    // The buttons take their captions from the kPathDialog entries keyed by the control ids set
    // above, so this runs after those ids are set.
    TallivonResources().ApplyDialogTexts(this, kPathDialog);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { OnSelectionChanged(); });
    // textEdited fires only when the user types, not on the setText calls in OnSelectionChanged,
    // so a tree pick does not feed back into OnEditChanged.
    connect(edit_, &QLineEdit::textEdited, this, &CPathDialog::OnEditChanged);

    const QString start = startFolder.isEmpty() ? QDir::currentPath() : startFolder;
    ShowFolder(start);
    // The model reads folders in the background: once the start folder's parents are read,
    // its row exists and is shown again.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this, start](const QString& dir) {
        // True when dir is start or one of its parents; the trailing '/' stops "/ho" from matching
        // "/home/a". The root already ends in '/', so it is used as it is: with start "/home/a",
        // both "/" and "/home" match.
        if (start == dir || start.startsWith(dir == QStringLiteral("/") ? dir : dir + '/')) {
            ShowFolder(start);
        }
    });
    // The edit and path_ start with the start folder even before its row has loaded.
    edit_->setText(start);
    path_ = start;
    ok_->setEnabled(!start.isEmpty());
    resize(360, 420);
}

// Members are destroyed only after this body, so icons_ is still alive while the model shuts down;
// deleting a child QObject also removes it from its parent, so it is not deleted twice.
CPathDialog::~CPathDialog() {
    // The model's listing thread asks icons_ until the model is gone.
    delete model_;
}

void CPathDialog::ShowFolder(const QString& folder) {
    // The index is invalid until the model has read the folder's parents (or if the folder does
    // not exist); directoryLoaded calls this again later.
    const QModelIndex index = model_->index(folder);
    if (!index.isValid()) {
        return;
    }
    // Every folder above it opened, the folder itself open and current, in view.
    for (QModelIndex up = index; up.isValid(); up = up.parent()) {
        tree_->expand(up);
    }
    // Blocking currentChanged keeps OnSelectionChanged from replacing the typed start text and
    // path_.
    const QSignalBlocker quiet(tree_->selectionModel()); // the typed start text stays
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void CPathDialog::OnSelectionChanged() {
    const QString path = model_->filePath(tree_->currentIndex());
    // Only folders with an absolute path can be chosen.
    const bool usable = path.startsWith(QLatin1Char('/'));
    path_ = usable ? path : QString();
    ok_->setEnabled(usable);
    status_->setText(path_);
    edit_->setText(path_);
}

void CPathDialog::OnEditChanged(const QString& text) {
    path_ = text;
    ok_->setEnabled(!text.isEmpty());
}

void CPathDialog::OnOK() {
    // path_ keeps the cut text even when the check fails; focus goes back to the edit so the user
    // can correct it.
    path_ = edit_->text().left(260);
    if (EnsureFolderExists(this, path_) == 0) {
        EndDialog(uikit::IDOK);
        return;
    }
    edit_->setFocus();
}

int CPathDialog::DoModal() {
    if (PathHook()) {
        // The zero-delay timer fires only once the modal event loop below is running; the hook is
        // checked again because it may have been cleared by then.
        QTimer::singleShot(0, this, [this] {
            if (PathHook()) {
                PathHook()(*this);
            }
        });
    }
    // Cancel and any other ending both come back as -1.
    return uikit::CDialog::DoModal() == uikit::IDOK ? uikit::IDOK : -1;
}

int EnsureFolderExists(QWidget* owner, const QString& path) {
    const std::string text = path.toStdString();
    auto complain = [&](int result) {
        uikit::MessageBox(owner,
                          Text(result == 1 ? kIdsFolderInvalid : kIdsFolderNotCreated).arg(path),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        return result;
    };
    if (const int checked = CheckFolderPath(text, FolderMode::Check); checked != 0) {
        return complain(checked);
    }
    // A path that passes the check but does not exist yet needs a Yes before it is created; No
    // returns -1 with no message.
    if (!FolderExists(text)) {
        if (uikit::MessageBox(owner, Text(kIdsFolderMissing).arg(path), uikit::MsgButtons::YesNo,
                              uikit::MsgIcon::Question) != uikit::IDYES) {
            return -1;
        }
        if (const int created = CheckFolderPath(text, FolderMode::Create); created != 0) {
            return complain(created);
        }
    }
    return 0;
}

} // namespace tallivon
