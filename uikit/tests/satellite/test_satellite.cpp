// A satellite library for the resource tests: the tables of an Italian translation that lacks
// some of the module's texts.
#include "platform/resource_tables.h"

namespace {

constexpr uikit::StringEntry kStrings[] = {
    {101, "Riavviare %1"},
    {111, "Rilevamento automatico"},
};

constexpr uikit::DialogEntry kDialogItems[] = {
    {311, 0, "Collega nuovo dispositivo"},
    {311, 1000, "Seleziona dispositivo"},
};

constexpr uikit::KeyedEntry kKeyed[] = {
    {"menu.file", "&File (IT)"},
};

constexpr PantegraResourceTables kTables =
    uikit::MakeResourceTables(kStrings, kDialogItems, kKeyed);

} // namespace

PANTEGRA_SATELLITE_EXPORT(kTables)
