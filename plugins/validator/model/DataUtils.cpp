/*
 * Shared helpers: today's local date, in-place byte swaps between the device's big-endian values
 * and host order, the stored dates of the auxiliary data and database version records, and decimal
 * counting and rounding. StampProgramDate reads the auxiliary record, clamps both of its dates,
 * puts today in bytes 0-2 and writes the whole record back. StampDatabaseVersion writes a new
 * five-byte record without reading first. Both store the year as one byte counted from a base
 * year.
 */
#include "model/DataUtils.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "pluginsupport/NumericHelpers.h"
#include "serilon/Serilon.h"

namespace qv4hd {

Date Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900; localtime_r fills the
    // caller's struct instead of a shared one.
    return {unsigned(local.tm_mday), unsigned(local.tm_mon + 1), unsigned(local.tm_year + 1900)};
}

void SwapWordHalves(std::uint8_t* p) {
    std::swap(p[0], p[2]);
    std::swap(p[1], p[3]);
}

void SwapBytes16(std::uint8_t* p) {
    std::swap(p[0], p[1]);
}

// Swapping the halves and then each half's bytes reverses all four: 0 1 2 3 becomes 2 3 0 1, then
// 3 2 1 0.
void SwapBytes32(std::uint8_t* p) {
    SwapWordHalves(p);
    SwapBytes16(p);
    SwapBytes16(p + 2);
}

void SwapWordBytes(std::uint8_t* p, std::size_t size) {
    // i + 1 < size leaves an odd last byte alone: size 5 swaps bytes 0-1 and 2-3 only.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        SwapBytes16(p + i);
    }
}

namespace {
std::uint8_t Clamp(std::uint8_t v, std::uint8_t top) {
    // Clamp(0, 31) gives 1, Clamp(40, 12) gives 12, Clamp(7, 12) gives 7.
    return v == 0 ? 1 : (v > top ? top : v);
}
} // namespace

void ClampAuxDates(std::uint8_t* aux) {
    // The record holds two day, month, year dates starting at bytes 0 and 3; the year bytes 2 and
    // 5 are left as they are.
    for (std::size_t at : {0u, 3u}) {
        aux[at] = Clamp(aux[at], 31);
        aux[at + 1] = Clamp(aux[at + 1], 12);
    }
}

std::uint8_t StoredYear(unsigned year, std::uint16_t baseYear) {
    // Year 2024 with base 2000 gives 24; a year below the base wraps, 1999 gives 255.
    return static_cast<std::uint8_t>((year - baseYear) & 0xFF);
}

bool StampProgramDate(std::uint8_t session, std::uint16_t baseYear, const Date& today) {
    std::uint8_t reply[255] = {};
    std::uint32_t length = 0;
    if (CCT_CustomReadAuxiliaryData(session, reply, &length) == 0 || length != kAuxDataSize) {
        return false;
    }
    // The whole record is written back, so the second date at bytes 3-4 is clamped too, not only
    // the one overwritten.
    ClampAuxDates(reply);
    reply[0] = static_cast<std::uint8_t>(today.day);
    reply[1] = static_cast<std::uint8_t>(today.month);
    reply[2] = StoredYear(today.year, baseYear);
    return CCT_CustomWriteAuxiliaryData(session, reply, kAuxDataSize) != 0;
}

bool StampDatabaseVersion(std::uint8_t session, std::uint16_t baseYear, const Date& today) {
    const std::uint8_t record[kDatabaseVersionSize] = {0, 0, static_cast<std::uint8_t>(today.day),
                                                       static_cast<std::uint8_t>(today.month),
                                                       StoredYear(today.year, baseYear)};
    return CCT_CustomWriteDatabaseVersionExtended(session, record, kDatabaseVersionSize) != 0;
}

unsigned CountDecimalPlaces(double x, unsigned n) {
    return CountDecimals(x, n);
}

double RoundToDecimals(double x, unsigned n) {
    if (x == 0.0) {
        return 0.0;
    }
    const double scale = std::pow(10.0, double(n));
    // 0.125 at 2 decimals scales to 12.5, rounds to 13 and gives 0.13.
    return RoundHalfAwayFromZero(x * scale) / scale;
}

} // namespace qv4hd
