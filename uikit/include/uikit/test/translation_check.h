// Checks a translation against the English texts it stands for (target uikit_testsupport):
// every English text has a translation, the translation names nothing the English tables
// lack, and every translated text keeps the placeholders and line breaks that the code fills
// in or lays out by. Failures are reported as GoogleTest failures of the running test.
#pragma once

#include "platform/resource_tables.h"

namespace uikit {
class CResourceModule;
}

namespace uikit::test {

void ExpectCompleteTranslation(const CResourceModule& english, const ResourceTables& translation);

} // namespace uikit::test
