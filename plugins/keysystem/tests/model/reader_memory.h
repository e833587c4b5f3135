// The memory of a reader simulator as a test compares it: every setting register of a ModBus
// reader, every record and table entry of a legacy reader by its read command; filling it with
// contents the program did not make, putting a copy back, and naming what differs.
#pragma once

#include "keysystem_legacy/legacy_command_table.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "protocol/ModBusReaderMap.h"

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace reader_memory {

namespace reader_map = tolvane::reader_map;

// A value for every position that is no pattern the program writes: differs from its neighbours
// and runs through every bit.
inline std::uint16_t Odd(std::uint32_t at) {
    return static_cast<std::uint16_t>((at * 40503u + 0x5A3Cu) ^ (at << 7));
}

using Memory = std::map<std::string, std::vector<std::uint16_t>>;

// What differs between two memories: the places, each with its before and after; `own` names
// places the pages write in a form of their own whatever they held.
inline std::string Differences(const Memory& before, const Memory& after,
                               const std::set<std::string>& own = {}) {
    std::ostringstream out;
    for (const auto& [place, values] : before) {
        if (own.count(place) != 0) {
            continue;
        }
        const std::vector<std::uint16_t>& now = after.at(place);
        if (now != values) {
            out << place << ":";
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i < now.size() && now[i] != values[i]) {
                    out << " [" << i << "] " << values[i] << " -> " << now[i];
                }
            }
            out << "\n";
        }
    }
    return out.str();
}

// The settings registers the pages read and write, from the reader's address on.
constexpr std::uint16_t kLastSetting = 0x820C;

inline Memory ModBusMemory(const devsim::ModbusReaderSim& sim) {
    Memory m;
    std::vector<std::uint16_t>& registers = m["registers"];
    for (std::uint32_t a = reader_map::kSlaveAddress; a <= kLastSetting; ++a) {
        registers.push_back(sim.Register(static_cast<std::uint16_t>(a)));
    }
    return m;
}

// Puts a ModBus memory back.
inline void RestoreModBus(devsim::ModbusReaderSim& sim, const Memory& m) {
    const std::vector<std::uint16_t>& registers = m.at("registers");
    for (std::size_t i = 0; i < registers.size(); ++i) {
        sim.SetRegister(static_cast<std::uint16_t>(reader_map::kSlaveAddress + i), registers[i]);
    }
}

// Every record and table entry the reader keeps, by its read command.
inline Memory LegacyMemory(const devsim::LegacyReaderSim& sim) {
    Memory m;
    for (int code = 0; code < 256; ++code) {
        const devsim::LegacyCommandInfo* info = devsim::FindLegacyCommand(std::uint8_t(code));
        if (info == nullptr) {
            continue;
        }
        if (info->action == devsim::LegacyAction::ReadRecord) {
            const auto bytes = sim.Record(std::uint8_t(code));
            m["record " + std::to_string(code)].assign(bytes.begin(), bytes.end());
        } else if (info->action == devsim::LegacyAction::ReadEntry) {
            for (int i = 0; i < info->entries; ++i) {
                const auto bytes = sim.Entry(std::uint8_t(code), i);
                m["entry " + std::to_string(code) + "/" + std::to_string(i)].assign(bytes.begin(),
                                                                                    bytes.end());
            }
        }
    }
    return m;
}

inline void FillLegacy(devsim::LegacyReaderSim& sim) {
    for (int code = 0; code < 256; ++code) {
        const devsim::LegacyCommandInfo* info = devsim::FindLegacyCommand(std::uint8_t(code));
        if (info == nullptr) {
            continue;
        }
        const auto odd = [&](std::size_t length, int index) {
            devsim::LegacyReaderSim::Bytes bytes(length);
            for (std::size_t i = 0; i < length; ++i) {
                bytes[i] = static_cast<std::uint8_t>(
                    Odd(std::uint32_t(code * 977 + index * 31) + std::uint32_t(i)));
            }
            return bytes;
        };
        if (info->action == devsim::LegacyAction::ReadRecord) {
            sim.SetRecord(std::uint8_t(code), odd(sim.Record(std::uint8_t(code)).size(), 0));
        } else if (info->action == devsim::LegacyAction::ReadEntry) {
            for (int i = 0; i < info->entries; ++i) {
                sim.SetEntry(std::uint8_t(code), i,
                             odd(sim.Entry(std::uint8_t(code), i).size(), i));
            }
        }
    }
}

// Puts a legacy memory back.
inline void RestoreLegacy(devsim::LegacyReaderSim& sim, const Memory& m) {
    for (int code = 0; code < 256; ++code) {
        const devsim::LegacyCommandInfo* info = devsim::FindLegacyCommand(std::uint8_t(code));
        if (info == nullptr) {
            continue;
        }
        const auto bytes = [](const std::vector<std::uint16_t>& v) {
            return devsim::LegacyReaderSim::Bytes(v.begin(), v.end());
        };
        if (info->action == devsim::LegacyAction::ReadRecord) {
            sim.SetRecord(std::uint8_t(code), bytes(m.at("record " + std::to_string(code))));
        } else if (info->action == devsim::LegacyAction::ReadEntry) {
            for (int i = 0; i < info->entries; ++i) {
                sim.SetEntry(
                    std::uint8_t(code), i,
                    bytes(m.at("entry " + std::to_string(code) + "/" + std::to_string(i))));
            }
        }
    }
}

} // namespace reader_memory
