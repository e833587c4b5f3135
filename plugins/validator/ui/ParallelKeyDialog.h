// The parallel key: three bytes, each edited as a row of eight check boxes of which only the
// six low bits can be set.
#pragma once

#include <array>
#include <cstdint>

#include "uikit/dialog.h"

class QCheckBox;

namespace qv4hd {

class CQV7_ParallelKeyDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CQV7_ParallelKeyDialog(QWidget* parent = nullptr);

    // Set before the run; after OK each byte holds bits 0-5 as checked, bits 6 and 7 at 0.
    std::array<std::uint8_t, 3> bytes{};

    QCheckBox* Box(int row, int bit) const { return boxes_[std::size_t(row)][std::size_t(bit)]; }

protected:
    void showEvent(QShowEvent* event) override;
    void OnOK() override;

private:
    std::array<std::array<QCheckBox*, 8>, 3> boxes_{};
};

} // namespace qv4hd
