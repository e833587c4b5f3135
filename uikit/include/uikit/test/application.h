// The QApplication that widget tests need (target uikit_testsupport).
#pragma once

namespace uikit::test {

// Creates the process's QApplication on first call (platform from QT_QPA_PLATFORM, offscreen in
// the test environment); later calls do nothing.
void EnsureApplication();

// Declared as a fixture's first base or member, it creates the application before any widget
// member is constructed.
struct ApplicationScope {
    ApplicationScope() { EnsureApplication(); }
};

} // namespace uikit::test
