#include "ui/SaveFileDialog.h"

#include <QFileDialog>

namespace tq3mdb {

std::optional<QString> GetSaveFileName(const uikit::FileDialogRequest& request) {
    // The hook in force, read by putting it straight back.
    uikit::FileDialogHook hook = uikit::SetFileDialogHook({});
    uikit::SetFileDialogHook(hook);
    if (hook) {
        return hook(request);
    }
    QFileDialog dialog(request.owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile); // the folder must exist, the file need not
    dialog.setNameFilter(uikit::QtFileFilter(request.filter));
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

} // namespace tq3mdb
