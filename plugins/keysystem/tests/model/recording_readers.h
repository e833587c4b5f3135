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
        ASSERT_EQ(recorder.Init(&legacy, &port), 1);
    }
    Recording<CVGLegacyManagerTL> recorder;
};

} // namespace mode_test
