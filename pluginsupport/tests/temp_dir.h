// The support library's tests use the shared test helpers.
#pragma once

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>

using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
