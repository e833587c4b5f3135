// "Write on Key!" (banks 2 to 4) and "Erase Key!" (banks 2 to 7) on the ModBus reader simulator
// over a pseudo-terminal, on a reader that ends each command at its second coil poll, as the
// key page sends them: bound to the key in the field (a look at the field before each bank,
// the key read back whole after the last) beside the plain bank writes, in the same run. The
// bound write should take at most one and a half times the plain one.
#include "keysystem_keys/transponder_key.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"

#include <pluginsupport/RS232Handler.h>

#include "simulated_reader_port.h"
#include <pluginsupport/TransponderBanks.h>

#include <benchmark/benchmark.h>

using namespace tolvane;

namespace {

enum class Write { Plain, Bound };

void KeyWrite(benchmark::State& state, KeyWriteBanks banks, Write how) {
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim(ports, "COM1");
    sim.SetCommandCompletion(devsim::CommandCompletion::AfterPolls, 2);
    sim.PlaceKey(*devsim::DemoKey("user"));
    CRS232Handler port;
    SetSimulatedReaderPort(port, 50);
    CModBus modbus;
    CModBusManager manager;
    if (!port.Reserve() || !port.Open() || manager.Init(&modbus, &port) != 1) {
        state.SkipWithError("cannot open the simulated port");
        return;
    }
    CTransponderBanks key;
    if (manager.ReadKey(kWaitKeyProbe.timeoutMs, kWaitKeyProbe.stepMs, 0, &key) != 1) {
        state.SkipWithError("cannot read the key");
        port.Release();
        return;
    }
    const ReaderWait w = kWaitKeyWrite;
    std::int64_t failures = 0;
    for (auto _ : state) {
        if (how == Write::Bound) {
            failures += manager.WriteOntoKey(banks, w.timeoutMs, w.stepMs, &key).end !=
                        KeyWriteOutcome::End::Written;
        } else if (banks == KeyWriteBanks::Image) {
            failures += manager.WriteKey(w.timeoutMs, w.stepMs, 0, &key) != 1;
        } else {
            failures += manager.WriteKeyExtended(w.timeoutMs, w.stepMs, 0, &key) != 1;
        }
    }
    port.Release();
    state.counters["failures"] = double(failures);
}

void PlainWrite(benchmark::State& state) {
    KeyWrite(state, KeyWriteBanks::Image, Write::Plain);
}
void BoundWrite(benchmark::State& state) {
    KeyWrite(state, KeyWriteBanks::Image, Write::Bound);
}
void PlainErase(benchmark::State& state) {
    KeyWrite(state, KeyWriteBanks::Extended, Write::Plain);
}
void BoundErase(benchmark::State& state) {
    KeyWrite(state, KeyWriteBanks::Extended, Write::Bound);
}

BENCHMARK(PlainWrite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BoundWrite)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainErase)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BoundErase)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
