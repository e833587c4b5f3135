// A grid cell for an amount typed in place and judged by its page: every character may be
// typed, so that letters or a sign are not dropped unseen; a text the page refuses is refused
// where it was typed, with the page's range message, and the editor keeps what was typed.
#pragma once

#include <functional>

#include <QString>

#include <pluginsupport/GridCellDouble.h>

namespace tolvane {

class CAmountCell : public CGridCellDouble {
public:
    // The message refusing `text`; empty when the text is taken.
    using Check = std::function<QString(const QString& text)>;
    void SetCheck(Check check) { check_ = std::move(check); }

    bool AcceptsChar(QChar ch) const override;
    bool ValidateEdit(const QString& text) const override;
    QString RefusalMessage(const QString& text) const override;

private:
    Check check_;
};

} // namespace tolvane
