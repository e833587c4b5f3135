// Screenshots for tests (target uikit_testsupport): a widget or window saved as a PNG, so the
// look of windows can be checked by eye.
#pragma once

#include <QString>

class QWidget;

namespace uikit::test {

// Renders `widget` (shown or not) and writes $PANTEGRA_SCREENSHOTS/<name>.png whole (temporary
// file, then rename), creating the folder. `name` keeps only letters, digits, '-', '_' and '.'.
// Returns the path written; empty when the variable is unset or writing failed.
QString SaveScreenshot(QWidget* widget, const QString& name);

} // namespace uikit::test
