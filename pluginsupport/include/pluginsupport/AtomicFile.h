// A file that appears whole or not at all (the platform's writer, under the name the plug-ins'
// file writers use).
#pragma once

#include "platform/file_replace.h"

using CAtomicFile = platform::CAtomicFile;
