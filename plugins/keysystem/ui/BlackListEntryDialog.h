// "item": the modal dialog in which the user types a key serial for the black list. The row and
// column are shown greyed; the serial is checked by the data exchange (1 to 4294967295).
#pragma once

#include <cstdint>

#include "uikit/dialog.h"

class QLineEdit;

namespace tolvane {

class CBlackListEntryDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CBlackListEntryDialog(QWidget* parent = nullptr);

    std::uint32_t serial = 1;
    std::uint8_t row = 1;
    std::uint8_t column = 1;

    QLineEdit* SerialEdit() const { return serial_; }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* serial_;
    QLineEdit* row_;
    QLineEdit* column_;
    bool shown_ = false;
};

} // namespace tolvane
