// The folder chooser of the EVA-DTS export and the settings dialog: a tree of folders and an
// edit in which a path can be typed; OK accepts the typed path only once EnsureFolderExists
// agrees (it may ask to create the folder). Tests answer it through a hook.
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "uikit/dialog.h"
#include "uikit/file_icons.h"

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace tallivon {

class CPathDialog : public uikit::CDialog {
    Q_OBJECT
public:
    static constexpr int kIdPathEdit = 14148;

    // `startFolder` empty: the process's current folder. The tree opens at the start folder.
    CPathDialog(QWidget* owner, const QString& caption, const QString& text,
                const QString& startFolder = {});
    ~CPathDialog() override;

    // IDOK when a folder was accepted, otherwise -1.
    int DoModal();
    QString GetPathName() const { return path_; }

    QLineEdit* PathEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QTreeView* Tree() const { return tree_; }

    // Called with the dialog once it is shown, in place of the user (it types into PathEdit and
    // presses OK or Cancel). Returns the hook it replaces.
    using Hook = std::function<void(CPathDialog&)>;
    static Hook SetHook(Hook hook);

protected:
    void OnOK() override;

private:
    // Opens the tree down to `folder` and makes it the current row.
    void ShowFolder(const QString& folder);
    void OnSelectionChanged();
    void OnEditChanged(const QString& text);

    QString path_;
    uikit::CNameOnlyIconProvider icons_; // outlives model_, freed first in the destructor
    QLineEdit* edit_;
    QPushButton* ok_;
    QLabel* status_;
    QTreeView* tree_;
    QFileSystemModel* model_;
};

// Makes sure `path` is a usable folder, asking before creating it: 0 it exists now, -1 the user
// declined, 1 the path is invalid, 2 it could not be created (the last two after a message).
int EnsureFolderExists(QWidget* owner, const QString& path);

} // namespace tallivon
