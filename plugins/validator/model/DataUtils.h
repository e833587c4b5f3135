// Byte order, stored dates, sums and decimals shared by the validator's pages: the maker's
// multi-byte values travel big-endian, the plug-in works in host order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv4hd {

// A calendar date (day 1..31, month 1..12, four-digit year).
struct Date {
    unsigned day;
    unsigned month;
    unsigned year;
};
// Today in local time.
Date Today();

// The auxiliary data record as the device keeps it.
inline constexpr std::size_t kAuxDataSize = 10;
// The extended database version record.
inline constexpr std::size_t kDatabaseVersionSize = 5;

void SwapWordHalves(std::uint8_t* p);                  // bytes 0-1 <-> 2-3
void SwapBytes16(std::uint8_t* p);                     // the two bytes
void SwapBytes32(std::uint8_t* p);                     // big-endian <-> little-endian
void SwapWordBytes(std::uint8_t* p, std::size_t size); // every 16-bit word; size < 2: nothing
// Both days to 1..31 and both months to 1..12 (0 becomes 1, larger values the upper end).
void ClampAuxDates(std::uint8_t* aux);

// The stored year byte of `year`: the low byte of year - base year.
std::uint8_t StoredYear(unsigned year, std::uint16_t baseYear);

// Writes `today` as programming date into the device's auxiliary data (read, clamped dates,
// today in bytes 0-2, written back). Nothing is written when the read fails or its reply is
// not 10 bytes. True when the write went through.
bool StampProgramDate(std::uint8_t session, std::uint16_t baseYear, const Date& today);
// Writes `today` as extended database version; the result of the write.
bool StampDatabaseVersion(std::uint8_t session, std::uint16_t baseYear, const Date& today);

// Decimal places `x` needs, at most n (0 for x <= 0).
unsigned CountDecimalPlaces(double x, unsigned n);
// x rounded to n decimal places, halves away from zero.
double RoundToDecimals(double x, unsigned n);

} // namespace qv4hd
