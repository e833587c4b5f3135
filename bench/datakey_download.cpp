// Downloading a 64 KiB audit memory from the data-key simulator on a pseudo-terminal: the
// length request, then the transfer in packets of 247 bytes, each acknowledged. The same bytes
// take about 5.7 s on the wire at 115200 baud; a download that never waits for a time-out
// stays far below that (the target is 10 %: every packet completes as soon as it is in).
#include "datakey/datakey_sim.h"
#include "harness/pty_device.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/HJProtocol.h"
#include "protocol/HJProtocolManager.h"
#include "protocol/KeyPort.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_DataKeyAuditDownload64K(benchmark::State& state) {
    devsim::PortsDirectory ports;
    devsim::DataKeySim key(ports, "COM9");
    std::vector<std::uint8_t> image(64 * 1024);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
    }
    key.SetAuditMemory(image);
    key.SetPacketSize(static_cast<std::size_t>(state.range(0)));

    CRS232Handler port;
    tallivon::ConfigureKeyPort(port, 8);
    if (!port.Reserve() || !port.Open()) {
        state.SkipWithError("cannot open the simulator's port");
        return;
    }
    tallivon::CHJProtocol protocol(port);
    tallivon::CHJProtocolManager manager(port, protocol);
    std::vector<std::uint8_t> buffer(image.size() + 1);
    for (auto _ : state) {
        std::uint32_t length = 0;
        if (!manager.ReadAuditImageLength(length) ||
            !manager.ReadAuditImage(buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                    length) ||
            length != image.size()) {
            state.SkipWithError("download failed");
            break;
        }
        key.ClearFrames();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(image.size()));
    port.Release();
}

BENCHMARK(BM_DataKeyAuditDownload64K)->Arg(247)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
