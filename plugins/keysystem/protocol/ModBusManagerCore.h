// Pieces shared by the files that implement CModBusManager's operations.
#pragma once

#include "protocol/ManagerSupport.h"
#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"
#include "protocol/ModBusReaderMap.h"

#include <pluginsupport/RS232Handler.h>

namespace tolvane {

// Every locked operation goes through here. The body's bool result is run by RunLocked with
// modbus_ and port_, which returns it as an int.
template <typename Body> int CModBusManager::Locked(Body&& body) {
    return manager_support::RunLocked(modbus_, port_, body);
}

namespace modbus_manager {

using manager_support::Put;

// Any nonzero register value counts as set, so 0x0004 gives 1 and 0 gives 0.
inline std::uint32_t Flag(std::uint16_t value) {
    return value != 0 ? 1u : 0u;
}

} // namespace modbus_manager

template <typename T> int CModBusManager::ReadSingle(std::uint16_t address, T* out) {
    return Locked([&] {
        const bool ok = Read(address);
        // out is filled from Value(address) even when the read failed, so callers must check the
        // return.
        modbus_manager::Put(out, Value(address));
        return ok;
    });
}

} // namespace tolvane
