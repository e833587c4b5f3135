// The host tests use the shared temporary hive, folders and environment overrides.
#pragma once

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestHive.h"

namespace hosttest {
using testsupport::kRegistered;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::TestHive;
} // namespace hosttest
