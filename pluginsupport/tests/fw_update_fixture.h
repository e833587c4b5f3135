// Runs the update engine against a bootloader simulator through the real serial layer.
#pragma once

#include "firmware_image.h"

#include "harness/pty_device.h"
#include "pluginsupport/BootloaderProtocol.h"
#include "pluginsupport/FWUpdate.h"
#include "pluginsupport/RS232Handler.h"
#include "pluginsupport/S19Parser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace fwtest {

constexpr int kPortIndex = 2; // COM3

struct UpdateRun {
    std::uint32_t result = 0;
    bool echoOn = false;
    std::chrono::steady_clock::duration elapsed{};
};

// Opens COM3 with a bootloader's port settings.
inline void OpenPort(CRS232Handler& port, const pluginsupport::FwPortSetup& setup) {
    port.portIndex = kPortIndex;
    pluginsupport::ApplyPortSetup(port, setup);
    EXPECT_TRUE(port.Open());
}

// Gives the engine what a plug-in gives it: kind, address, port, scramble table, image, parser.
inline void Configure(CFWUpdate& engine, std::uint8_t kind, CRS232Handler& port, CFwParser& parser,
                      const std::string& text) {
    engine.SetKind(kind);
    engine.SetAddress(bootloader::kAddress);
    engine.SetSerialHandler(&port);
    engine.SetScrambleTable(bootloader::kScrambleTable.data(),
                            static_cast<std::uint32_t>(bootloader::kScrambleTable.size()));
    engine.SetImage(reinterpret_cast<const std::uint8_t*>(text.data()),
                    static_cast<std::uint32_t>(text.size()));
    engine.SetParser(&parser);
}

// One update of `text` with the given kind, profile and port settings.
inline UpdateRun RunUpdate(const std::string& text, std::uint8_t kind,
                           const pluginsupport::FwUpdateProfile& profile,
                           const pluginsupport::FwPortSetup& setup, CFwParser* parser = nullptr) {
    UpdateRun run;
    CRS232Handler port;
    OpenPort(port, setup);
    CS19Parser s19;
    CFWUpdate engine(profile);
    Configure(engine, kind, port, parser != nullptr ? *parser : s19, text);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine.Start());
    engine.Join();
    run.elapsed = std::chrono::steady_clock::now() - t0;
    EXPECT_TRUE(engine.IsFinished());
    EXPECT_EQ(engine.GetProgress(), 100);
    run.result = engine.GetResult();
    run.echoOn = engine.EchoOn();
    return run;
}

} // namespace fwtest
