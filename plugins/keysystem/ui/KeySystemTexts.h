// The texts of the key-system window and its reader page: the built-in (English) tables that a
// satellite of the plug-in replaces, and the look-ups the windows use.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <QString>

#include "model/KeySystemTextIds.h"
#include "platform/resource_tables.h"

namespace uikit {
class CResourceModule;
}

namespace tolvane {

// The built-in tables of the plug-in.
const PantegraResourceTables& KeySystemResourceTables();

// The plug-in's texts: the built-in tables, answered first by a satellite once one is set.
uikit::CResourceModule& KeySystemResources();

// String `id` of the plug-in's texts.
QString Text(std::uint32_t id);

// `format` with each "%d" replaced by the next number, in order; other text is kept as it is
// (a "%d" without a number left stays). Texts from a satellite never act as a format.
QString FormatNumbers(const QString& format, std::initializer_list<long long> numbers);

} // namespace tolvane
