// The change-giver plug-in's texts as the windows use them: the plug-in's Qt-free text table
// with the window's dialog texts, in the satellite layout, so that a satellite of the plug-in
// replaces them.
#pragma once

#include <cstdint>

#include <QString>

#include "model/KGTexts.h"
#include "platform/resource_tables.h"

namespace uikit {
class CResourceModule;
}

namespace cambiora {

// The built-in tables of the plug-in.
const PantegraResourceTables& KGResourceTables();

// The plug-in's texts: the built-in tables, answered first by a satellite once one is set.
uikit::CResourceModule& KGResources();

// String `id` of the plug-in's texts.
QString Text(std::uint32_t id);

// The look-up the Qt-free core takes, answering from KGResources().
TextLookup ResourceLookup();

} // namespace cambiora
