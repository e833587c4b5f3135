// The texts of the validator plug-in: the built-in (English) tables that a satellite replaces.
#pragma once

#include <cstdint>

#include <QString>

#include "model/ValidatorTextIds.h"
#include "platform/resource_tables.h"

namespace uikit {
class CResourceModule;
}

namespace qv4hd {

const PantegraResourceTables& ValidatorResourceTables();
uikit::CResourceModule& ValidatorResources();
QString Text(std::uint32_t id);

} // namespace qv4hd
