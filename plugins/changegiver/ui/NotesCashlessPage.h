// The Notes/CashLess page: the note reader, its notes grid and the cashless amounts. A thin
// widget over model/NotesModel.
#pragma once

#include "model/NotesModel.h"
#include "ui/KGPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace uikit {
class CGridCtrl;
}

namespace cambiora {

class CKG_NotesCashlessDialog : public CKGPage {
    Q_OBJECT
public:
    CKG_NotesCashlessDialog();
    ~CKG_NotesCashlessDialog() override;

    void ImageToControls() override;
    bool ControlsToImage() override;

    uikit::CGridCtrl* NotesGrid() const { return grid_; }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    void InitNotesGrid();
    static void OnNoteValueEdited(void* page, int row, int col);
    QString NoteValueField(int row) const;

    QComboBox* readerType_ = nullptr;
    QCheckBox* keyNeeded_ = nullptr;
    uikit::CGridCtrl* grid_ = nullptr;
    QLineEdit* bonus_ = nullptr;
    QLineEdit* minCharge_ = nullptr;
    KGNotes values_;
};

} // namespace cambiora
