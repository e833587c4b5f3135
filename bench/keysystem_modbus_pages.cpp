// A full read of a ModBus reader (the mode, price, validator and audit pages, as a window reads
// them) through the plug-in's models, manager, master and serial handler, against the reader
// simulator delivering its replies at the line's speed (115200 baud, 8N1, over a pseudo-
// terminal). Counters: the time a read takes, the time its bytes and the 3.5-character gaps
// before the requests take on a real line, and the ratio of the two.
#include "keysystem_modbus/modbus_reader_sim.h"
#include "model/AuditModel.h"
#include "model/ModeModel.h"
#include "model/PollCycle.h"
#include "model/PriceModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "model/ValidatorModel.h"
#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"

#include <pluginsupport/RS232Handler.h>

#include "simulated_reader_port.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

using namespace tolvane;

namespace {

constexpr double kBaud = 115200;
constexpr double kBitsPerCharacter = 10;     // 8N1
constexpr double kFrameGapSeconds = 0.00175; // 3.5 characters, fixed above 19200 baud

void FullRead(benchmark::State& state) {
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim(ports, "COM1");
    sim.SeedDemo();
    {
        std::lock_guard<std::mutex> hold(sim.Device().Mutex());
        sim.Device().GetFaults().atLineSpeed = true;
    }
    CRS232Handler port;
    SetSimulatedReaderPort(port, 250);
    CModBus modbus;
    CModBusManager manager;
    if (!port.Reserve() || !port.Open() || manager.Init(&modbus, &port) != 1) {
        state.SkipWithError("cannot open the simulated reader");
        return;
    }
    ReaderIdentity identity;
    if (!ReadReaderIdentity(manager, identity)) {
        state.SkipWithError("the reader did not identify itself");
        return;
    }
    ReloadResult reader;
    reader.identity = identity;
    reader.identityOk = true;
    reader.sizes = DecideReaderSizes(kDeviceModBus, false, identity.operatingMode, manager);
    CReaderModels models;
    models.Add(std::make_unique<CModeDialogModel>());
    models.Add(std::make_unique<CPriceDialogModel>());
    models.Add(std::make_unique<CValidatorDialogModel>());
    models.Add(std::make_unique<CAuditDialogModel>());
    models.SetReader(MakeReaderContext(kDeviceModBus, reader));

    double wireSeconds = 0;
    double readSeconds = 0;
    std::int64_t failures = 0;
    for (auto _ : state) {
        sim.ClearRequests();
        sim.Device().ClearTranscript();
        const auto start = std::chrono::steady_clock::now();
        failures += !models.ReadAllFromDevice(manager);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        readSeconds += took.count();
        std::size_t bytes = 0; // the replies, as sent, and the requests, as received
        for (const devsim::TranscriptEntry& e : sim.Device().Transcript()) {
            bytes += e.bytes.size();
        }
        for (const devsim::ModbusRequest& r : sim.Requests()) {
            bytes += r.frame.size();
        }
        wireSeconds += double(bytes) * kBitsPerCharacter / kBaud +
                       double(sim.Requests().size()) * kFrameGapSeconds;
    }
    port.Release();
    const double reads = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["read_ms"] = readSeconds * 1000 / reads;
    state.counters["wire_ms"] = wireSeconds * 1000 / reads;
    state.counters["ratio"] = wireSeconds > 0 ? readSeconds / wireSeconds : 0;
    state.counters["requests"] = double(sim.Requests().size());
    state.counters["failures"] = double(failures);
}

BENCHMARK(FullRead)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
