// The plug-in start of a test program that links a plug-in's exports but not the plug-in: the
// test sets the paths and settings the start would set, so there is nothing to start.
#include "pluginsupport/PluginApp.h"

void pluginsupport::StartPlugin() {}
