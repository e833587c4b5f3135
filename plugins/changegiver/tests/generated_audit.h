// A complete, sealed audit file of any length for the change-giver's report: `lines` coin
// lines (CA11), as many dispensing lines (CA12) and price lines (PA7), with values, coins and
// products that repeat, zero coins that make no row, and coins no CA12 line names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/EvaDtsCrc.h"

namespace cgtest {

inline std::string GeneratedAudit(int lines) {
    std::string set = "ST*001*0001\r\nID1*4455*Generated**Bench*0\r\nID4*2*978\r\n"
                      "VA1*123450*1234*2500*25\r\nCA2*98000*980*4900*49\r\n";
    const int coins = lines / 2 + 1;
    for (int i = 1; i <= lines; ++i) {
        const int value = i % 11 == 0 ? 0 : 5 * ((i * 7) % coins + 1);
        set += "CA11*" + std::to_string(value) + "*" + std::to_string(i) + "*0*0*" +
               std::to_string(i % 13) + "\r\n";
    }
    for (int i = 1; i <= lines; ++i) {
        const int value = 10 * ((i * 3) % (coins / 2 + 3) + 1); // odd coins have none
        set += "CA12*" + std::to_string(value) + "*" + std::to_string(i + 100) + "*0*" +
               std::to_string(i % 17) + "\r\n";
    }
    for (int i = 1; i <= lines; ++i) {
        const int product = i % (lines / 3 + 1) + 1;
        set += "PA7*" + std::to_string(product) + (i % 3 == 0 ? "*DA*" : "*CA*") +
               std::to_string(i % 2 + 1) + "*" + std::to_string(100 + i % 50) + "*" +
               std::to_string(i) + "*" + std::to_string(i * 10) + "*" + std::to_string(i % 7) +
               "*" + std::to_string(i % 70) + "\r\n";
    }
    set += "EA1*EA1A*120301*0800\r\nEA1*EA1B*120416*0930\r\nEA3*27*120416*0940**120301*0800\r\n";
    cambiora::Crc16Params crc;
    cambiora::Crc16MakeTable(crc);
    cambiora::Crc16Feed(crc, reinterpret_cast<const std::uint8_t*>(set.data()), set.size());
    int count = 2; // G85 and SE
    for (const char c : set) {
        count += c == '\n' ? 1 : 0;
    }
    char g85[16];
    std::snprintf(g85, sizeof g85, "G85*%04X\r\n", static_cast<unsigned>(crc.value));
    return "DXS*VLM*VA*V0/6*1\r\n" + set + g85 + "SE*" + std::to_string(count) +
           "*0001\r\nDXE*1*1\r\n";
}

} // namespace cgtest
