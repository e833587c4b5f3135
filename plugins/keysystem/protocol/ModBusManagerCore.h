// Pieces shared by the files that implement CModBusManager's operations.
#pragma once

#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"
#include "protocol/ModBusReaderMap.h"

#include <pluginsupport/RS232Handler.h>

#include <mutex>

template <typename Body> int CModBusManager::Locked(Body&& body) {
    if (modbus_ == nullptr || port_ == nullptr) {
        return 0;
    }
    std::lock_guard<decltype(port_->lock)> hold(port_->lock);
    return body() ? 1 : 0;
}

namespace modbus_manager {

// Writes an output when the caller gave a place for it.
template <typename T, typename V> void Put(T* out, V value) {
    if (out != nullptr) {
        *out = static_cast<T>(value);
    }
}

inline std::uint32_t Flag(std::uint16_t value) {
    return value != 0 ? 1u : 0u;
}

} // namespace modbus_manager

template <typename T> int CModBusManager::ReadSingle(std::uint16_t address, T* out) {
    return Locked([&] {
        const bool ok = Read(address);
        modbus_manager::Put(out, Value(address));
        return ok;
    });
}
