// Time of a 64 KiB firmware transfer through the framed bootloader protocol, over the real
// serial layer to the bootloader simulator on a pseudo-terminal, printed beside what the
// protocol's own pauses take and what its bytes would take on a 115200 baud line.
//
// A pseudo-terminal moves bytes at memory speed, so the measured time should come out close
// to the pauses alone; anything much above them would be waiting the engine adds itself.
#include "entry/FirmwareIds.h"
#include "bootloader/framed_bootloader.h"
#include "harness/pty_device.h"
#include "pluginsupport/BootloaderProtocol.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/RS232Handler.h"
#include "pluginsupport/S19Parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kImageBytes = 64 * 1024;
constexpr std::size_t kRecordBytes = 32;

std::string ImageText() {
    static const char d[] = "0123456789ABCDEF";
    std::string text;
    std::uint32_t seed = 1;
    for (std::size_t at = 0; at < kImageBytes; at += kRecordBytes) {
        std::vector<std::uint8_t> rec = {static_cast<std::uint8_t>(kRecordBytes + 3),
                                         static_cast<std::uint8_t>(at >> 8),
                                         static_cast<std::uint8_t>(at)};
        for (std::size_t i = 0; i < kRecordBytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            rec.push_back(static_cast<std::uint8_t>(seed >> 16));
        }
        std::uint8_t sum = 0;
        for (auto b : rec) {
            sum = static_cast<std::uint8_t>(sum + b);
        }
        rec.push_back(static_cast<std::uint8_t>(~sum));
        text += "S1";
        for (auto b : rec) {
            text += d[b >> 4];
            text += d[b & 15];
        }
        text += "\r\n";
    }
    return text + "S9030000FC\r\n";
}

// Pauses and wire bytes of one transfer: probe, enter, start, the data frames, end, exit.
struct Model {
    double pausesMs = 0;
    double wireBytes = 0;
};

Model ProtocolModel() {
    constexpr std::size_t reply = bootloader::kReplyLength;
    const std::size_t frames = kImageBytes / kRecordBytes;
    Model m;
    m.pausesMs = 1 + 1 + 2000 + 5.0 * frames + 5 + 1;
    m.wireBytes = (4 + reply) * 2                                                // probe, enter
                  + (10 + reply)                                                 // start
                  + (6 + kRecordBytes + 2 + reply) * static_cast<double>(frames) // data
                  + (6 + reply)                                                  // end
                  + (4 + reply);                                                 // exit
    return m;
}

void BM_FramedTransfer64K(benchmark::State& state) {
    const std::string text = ImageText();
    devsim::PortsDirectory ports;
    devsim::FramedBootloaderSim sim(ports, "COM3");
    std::uint32_t result = 0;
    for (auto _ : state) {
        CRS232Handler port;
        port.portIndex = 2;
        pluginsupport::ApplyPortSetup(port, tolvane::kFramedBootPort);
        if (!port.Open()) {
            state.SkipWithError("cannot open the simulator's port");
            return;
        }
        CS19Parser parser;
        CFWUpdate engine(tolvane::kFwProfile);
        engine.SetKind(CFWUpdate::kFramed);
        engine.SetSerialHandler(&port);
        engine.SetScrambleTable(bootloader::kScrambleTable.data(),
                                static_cast<std::uint32_t>(bootloader::kScrambleTable.size()));
        engine.SetImage(reinterpret_cast<const std::uint8_t*>(text.data()),
                        static_cast<std::uint32_t>(text.size()));
        engine.SetParser(&parser);
        engine.Start();
        engine.Join();
        result = engine.GetResult();
    }
    if (result != 61264 || sim.FlashedImage().size() != kImageBytes) {
        state.SkipWithError("the transfer did not succeed");
        return;
    }
    const Model m = ProtocolModel();
    const double wireMs = m.wireBytes * 10.0 * 1000.0 / 115200.0;
    state.counters["pauses_ms"] = m.pausesMs;
    state.counters["wire_ms_115200"] = wireMs;
    state.counters["pauses_plus_wire_ms"] = m.pausesMs + wireMs;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageBytes));
}

} // namespace

BENCHMARK(BM_FramedTransfer64K)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
