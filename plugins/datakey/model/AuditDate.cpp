/*
 * Converts a record date to seconds since the epoch, read as local time, with mktime choosing
 * whether daylight saving applies.
 */
#include <ctime>

#include "model/AuditRecord.h"

namespace tallivon {

std::int64_t AuditLocalMoment(const AuditDate& d) {
    std::tm t{};
    t.tm_sec = d[kSecond];
    t.tm_min = d[kMinute];
    t.tm_hour = d[kHour];
    t.tm_mday = d[kDay];
    t.tm_mon = d[kMonth] - 1;
    // tm_year counts from 1900 and the year byte from 2000.
    t.tm_year = 100 + d[kYear];
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

} // namespace tallivon
