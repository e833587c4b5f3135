// Reading and writing the text of the controls that data exchange knows.
#pragma once

#include <QString>

class QWidget;

namespace uikit::detail {

QString GetControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);

} // namespace uikit::detail
