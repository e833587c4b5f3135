// Both reader simulators behind a recording protocol manager bound to them, for the page models'
// tests.
#pragma once

#include "legacy_fixture.h"
#include "modbus_fixture.h"
#include "mode_recorder.h"

namespace mode_test {

class ModBusRecordingTest : public modbus_test::ModbusReaderTest {
protected:
    void SetUp() override {
        modbus_test::ModbusReaderTest::SetUp();
        ASSERT_EQ(recorder.Init(&modbus, &port), 1);
    }
    Recording<CModBusManager> recorder;
};

class LegacyRecordingTest : public legacy_test::LegacyReaderTest {
protected:
    void SetUp() override {
        legacy_test::LegacyReaderTest::SetUp();
        // These tests move whole price tables over the slow legacy line: time-outs generous
        // enough that a machine busy with other work does not fail a reply.
        ASSERT_TRUE(port.SetReadTimeouts(500, 10, 1000));
        ASSERT_EQ(recorder.Init(&legacy, &port), 1);
    }
    Recording<CVGLegacyManagerTL> recorder;
};

} // namespace mode_test
