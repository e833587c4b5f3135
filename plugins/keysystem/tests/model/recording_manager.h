// A protocol manager for window tests that plays a reader from a script and records every
// operation the window calls, without a port. Operations the script does not cover are never
// called by the code under test (they would reach the real manager without a transport).
#pragma once

#include "protocol/ModBusManager.h"

#include <pluginsupport/TransponderBanks.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace window_test {

// Script the window's reader answers from; each override reads these fields when called, so a test
// sets them before the code under test runs. `answers` gates Identify, ReadOperatingMode,
// ReadCurrency and ReadIdentification, and Identify also needs `identifies`.
struct ScriptedReader {
    bool answers = true; // currency and mode reads succeed
    bool identifies = true;
    std::uint16_t firmware = 0x0207;
    std::uint16_t releaseDate = 0x3E6F;
    std::uint16_t bugfix = 0x0001;
    std::uint16_t mode = 0;
    std::uint16_t currencyWord = 0x0205; // 2 decimals, currency 5
    bool keyInField = false;
    // Read by both ProbeKeySerial and ReadKey, so the probed key and the read key carry the same
    // serial.
    std::uint32_t keySerial = 0x42; // of the key in the field
    std::uint32_t readerSerial = 0;
    bool keyReads = true;
    bool price119 = false;
};

// Each override first appends its name under the mutex, followed by its timing or raw arguments
// where it has them. It then answers from `reader`, turning the script's bools into the int
// results 1 or 0.
class RecordingManager : public tolvane::CModBusManager {
public:
    ScriptedReader reader;

    // Returns a copy taken under the lock, so a test can compare the list while the window may
    // still be recording.
    std::vector<std::string> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void ClearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // All three outputs are written even when the result is 0. The pointers are dereferenced
    // without a check, so callers must pass valid ones.
    int Identify(std::uint16_t* firmware, std::uint16_t* releaseDate,
                 std::uint16_t* bugfix) override {
        Record("Identify");
        *firmware = reader.firmware;
        *releaseDate = reader.releaseDate;
        *bugfix = reader.bugfix;
        return reader.answers && reader.identifies;
    }
    int ReadOperatingMode(std::uint16_t* mode) override {
        Record("ReadOperatingMode");
        *mode = reader.mode;
        return reader.answers;
    }
    int ReadCurrency(std::uint16_t* word) override {
        Record("ReadCurrency");
        *word = reader.currencyWord;
        return reader.answers;
    }
    // A timeout of 500 with a step of 10 records "ProbeKey 500/10". The serial is left untouched
    // when no key is in the field or the pointer is null.
    int ProbeKeySerial(std::uint32_t timeoutMs, std::uint32_t stepMs,
                       std::uint32_t* serial) override {
        Record("ProbeKey " + std::to_string(timeoutMs) + "/" + std::to_string(stepMs));
        if (serial != nullptr && reader.keyInField) {
            *serial = reader.keySerial;
        }
        return reader.keyInField;
    }
    int ReadIdentification(std::uint32_t* readerSerial, std::uint16_t*, std::uint16_t*,
                           std::uint16_t*, std::uint32_t*) override {
        Record("ReadIdentification");
        if (readerSerial != nullptr) {
            *readerSerial = reader.readerSerial;
        }
        return reader.answers;
    }
    // Spreads the key serial over bank2 with its lowest byte first, so 0x42 gives {0x42, 0, 0, 0}.
    // The bytes are filled even when `keyReads` is false, and a null key always fails.
    int ReadKey(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint8_t raw,
                CTransponderBanks* key) override {
        Record("ReadKey " + std::to_string(timeoutMs) + "/" + std::to_string(stepMs) + " raw " +
               std::to_string(raw));
        if (key != nullptr) {
            for (int i = 0; i < 4; ++i) {
                key->bank2[i] = static_cast<std::uint8_t>(reader.keySerial >> (8 * i));
            }
        }
        return reader.keyReads && key != nullptr;
    }
    // The result depends on `price119` only; the price argument is just recorded.
    int ReadExtendedPrice(std::uint8_t price) override {
        Record("ReadExtendedPrice " + std::to_string(price));
        return reader.price119;
    }
    // Always succeeds, so a store never stops the window's flow.
    int StoreSettings(std::uint32_t timeoutMs, std::uint32_t stepMs) override {
        Record("StoreSettings " + std::to_string(timeoutMs) + "/" + std::to_string(stepMs));
        return 1;
    }

private:
    void Record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    // Mutable so the const Calls can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

} // namespace window_test
