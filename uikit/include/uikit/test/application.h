// The QApplication that widget tests need (target uikit_testsupport).
#pragma once

namespace uikit::test {

// Creates the process's QApplication on first call (platform from QT_QPA_PLATFORM, offscreen in
// the test environment); later calls do nothing.
void EnsureApplication();

} // namespace uikit::test
