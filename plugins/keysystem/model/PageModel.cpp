#include "model/PageModel.h"

#include <pluginsupport/TransponderBanks.h>

namespace tolvane {

CKeyModel::CKeyModel()
    : CPageModel(PageSlot::Key), keyImage_(std::make_unique<CTransponderBanks>()) {}

CKeyModel::~CKeyModel() = default;

} // namespace tolvane
