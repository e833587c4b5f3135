// Requests per second for a read of 10 holding registers from the key-system ModBus reader
// simulator (libmodbus as the slave) over a pseudo-terminal at 115200 baud: the plug-in's
// master through its serial handler, and libmodbus's own master (modbus_read_registers).
#include "keysystem_modbus/modbus_reader_sim.h"
#include "protocol/ModBus.h"

#include <pluginsupport/RS232Handler.h>

#include "simulated_reader_port.h"

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

using namespace tolvane;

namespace {

constexpr std::uint16_t kFirst = 0x8153; // the cash prices
// Both masters read these same ten registers, so their request rates compare directly.
constexpr int kCount = 10;

// Each iteration is one request and its reply through the plug-in's master over the serial
// handler, with a 50 ms total read time-out; a failed read is counted, not fatal, so the rate
// still comes out.
void OurMaster(benchmark::State& state) {
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim(ports, "COM1");
    CRS232Handler port;
    SetSimulatedReaderPort(port, 50);
    if (!port.Reserve() || !port.Open()) {
        state.SkipWithError("cannot open the simulated port");
        return;
    }
    CModBus modbus;
    modbus.port = &port;
    modbus.slaveAddress = devsim::ModbusReaderSim::kSlave;
    // With a single attempt, each iteration times exactly one exchange.
    modbus.attempts = 1;
    std::int64_t failures = 0;
    for (auto _ : state) {
        failures += !modbus.ReadHoldingRegisters(kFirst, kCount);
    }
    port.Release();
    // kIsRate divides the iteration count by the elapsed time, giving requests per second.
    state.counters["requests/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
}

// The yardstick: libmodbus's RTU master opens the simulator's pseudo-terminal directly at 115200
// baud, 8N1, without the serial handler.
void LibmodbusMaster(benchmark::State& state) {
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim(ports, "COM1");
    modbus_t* ctx = modbus_new_rtu(sim.Device().SlavePath().c_str(), 115200, 'N', 8, 1);
    // The context from modbus_new_rtu is freed on every failed step before skipping.
    if (ctx == nullptr || modbus_set_slave(ctx, devsim::ModbusReaderSim::kSlave) != 0 ||
        modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot connect libmodbus to the simulated port");
        if (ctx != nullptr) {
            modbus_free(ctx);
        }
        return;
    }
    std::uint16_t values[kCount];
    std::int64_t failures = 0;
    for (auto _ : state) {
        // modbus_read_registers returns the count read, or -1, so anything but ten is a failure.
        failures += modbus_read_registers(ctx, kFirst, kCount, values) != kCount;
    }
    modbus_close(ctx);
    modbus_free(ctx);
    state.counters["requests/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
}

// Real time, since most of a request is waiting on the pseudo-terminal; each runs at least a
// second.
BENCHMARK(OurMaster)->UseRealTime()->MinTime(1.0);
BENCHMARK(LibmodbusMaster)->UseRealTime()->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
