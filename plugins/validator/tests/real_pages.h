// The window's six page models as it makes them, for the model tests that read and write all
// pages against the simulator.
#pragma once

#include <memory>

#include "model/ChannelsModel.h"
#include "model/CoinsModel.h"
#include "model/PageModel.h"
#include "model/SorterModel.h"
#include "model/StatusModel.h"
#include "model/TestModel.h"
#include "model/TuningModel.h"

namespace validator_test {

inline qv4hd::PageModels RealPages() {
    using qv4hd::PageSlot;
    qv4hd::PageModels models;
    models[std::size_t(PageSlot::Status)] = std::make_unique<qv4hd::CQV7StatusModel>();
    models[std::size_t(PageSlot::Test)] = std::make_unique<qv4hd::CTestModel>();
    models[std::size_t(PageSlot::Coins)] = std::make_unique<qv4hd::CQV7CoinsModel>();
    models[std::size_t(PageSlot::Sorting)] = std::make_unique<qv4hd::CSorterModel>();
    models[std::size_t(PageSlot::Tuning)] = std::make_unique<qv4hd::CTuningModel>();
    models[std::size_t(PageSlot::Channels)] = std::make_unique<qv4hd::CChannelsModel>();
    return models;
}

} // namespace validator_test
