// The window's six page models as it makes them, for the model tests that read and write all
// pages against the simulator.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "model/ChannelsModel.h"
#include "model/CoinsModel.h"
#include "model/PageModel.h"
#include "model/SorterModel.h"
#include "model/StatusModel.h"
#include "model/TestModel.h"
#include "model/TuningModel.h"
#include "model/UnitGuard.h"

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

// A write's context on `session` as the window makes it: a line not lost yet, and the guard of
// the validator the write is for, when there is one.
inline qv4hd::PageContext WriteContext(std::uint8_t session,
                                       std::shared_ptr<qv4hd::CUnitGuard> unit = nullptr) {
    qv4hd::PageContext context;
    context.session = session;
    context.lineLost = std::make_shared<std::atomic<bool>>(false);
    context.unit = std::move(unit);
    return context;
}

} // namespace validator_test
