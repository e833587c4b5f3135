// Writer of EVA-DTS audit files (version 6): one line per segment, the segment's tag and its
// elements each introduced by "*", every line ended by CR LF. The caller calls one writer per
// segment in file order; the writer keeps the segment and set counts and the CRC-16 of the
// current transaction set.
//
// Order of calls: Open; DXS; ST; data segments; G85; SE; (ST ... SE again for a further set);
// DXE, which completes the file. The file appears whole, under its name, only when DXE
// succeeds; if the writer is destroyed before, or a write fails, nothing replaces the target.
//
// Every segment writer returns 1 when it wrote its line(s), 0 when it wrote nothing: the file
// is not open, the segment's condition fails, or writing failed (then Failed() is true and
// ErrorText() says why; the file is abandoned and every later writer returns 0).
//
// Element rules: numbers are written whole in decimal; number arguments are 64 bits wide, so
// sums and products of 32-bit counters and 16-bit prices arrive exact. A signed input written
// only when >= 0 leaves its element empty when negative; an input written only when != 0
// leaves it empty when zero (a negative one is written as its 32-bit unsigned reading). Texts are
// converted to Windows-1252 and cut to the element's width (texts without a width are written
// whole); a "*", CR or LF inside a text is written as a space, so a value can neither end an
// element nor a segment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_replace.h"

class CEVADTSExp {
public:
    CEVADTSExp() = default;
    CEVADTSExp(const CEVADTSExp&) = delete;
    CEVADTSExp& operator=(const CEVADTSExp&) = delete;
    virtual ~CEVADTSExp(); // an unfinished file is abandoned

    // Starts the file at `path` (an existing file is replaced when the writer completes).
    // False when this writer has been opened before or the file cannot be created.
    bool Open(const std::string& path);

    // Outside the sets (neither counted nor in the CRC).
    int WriteDXS(std::string_view communicationId); // needs at least 3 characters
    int WriteDXE();                                 // completes and closes the file

    // Transaction set frame.
    int WriteST();
    int WriteG85(); // needs a started set
    int WriteSE();  // needs a started set

    // Data segments.
    int WriteID1(std::string_view t1, std::string_view t2, std::int64_t k3, std::string_view t4,
                 std::string_view t5, std::string_view t6);
    int WriteID4(std::uint32_t decimals, std::string_view currency);
    int WriteAM1(std::string_view t1, std::string_view t2, std::string_view t3, std::string_view t4,
                 std::string_view t5);
    int WriteVA1(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::int64_t x4);
    int WriteVA3(std::int64_t x1, std::int64_t x2);
    int WriteCA2(std::int64_t x1, std::int64_t x2, std::int64_t x3);
    int WriteCA3(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::int64_t x4,
                 std::int64_t x5, std::int64_t x6);
    int WriteCA8(std::int64_t x1, std::int64_t x2);
    int WriteCA11(std::uint64_t u1, std::uint64_t u2);
    int WriteCA14(std::uint64_t u1, std::uint64_t u2);
    int WriteDA2(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::string_view t4);
    int WriteDA4(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::string_view t4);
    int WritePA1(std::string_view t1, std::uint64_t price, std::string_view t3, std::int64_t x4,
                 std::int64_t x5, std::int64_t x6, std::uint8_t flag);
    int WritePA2(std::int64_t x1, std::int64_t x2);
    int WriteEA3(std::int64_t time, std::string_view t1, std::string_view t2, std::string_view t3);
    // EA3 with the date and time given as the digits to write ("yymmdd", "hhmmss"): a date a
    // record holds, written as held rather than as the moment this computer's clock makes of it.
    int WriteEA3Digits(std::string_view date, std::string_view clock, std::string_view t1,
                       std::string_view t2, std::string_view t3);
    int WriteLA1(std::uint8_t b1, std::string_view t2, std::uint64_t u3, std::int64_t x4,
                 std::int64_t x5);
    int WriteMA5_001_002(std::int64_t x1, std::int64_t x2, std::string_view t3, std::int64_t x4,
                         std::int64_t x5, std::string_view t6);
    int WriteMA5_003_004(std::int64_t x1, std::int64_t x2, std::string_view t3, std::int64_t x4,
                         std::int64_t x5, std::string_view t6);
    int WriteMA5_005_006(std::uint64_t u1, std::string_view t2, std::uint64_t u3,
                         std::string_view t4);
    int WriteMA5_007(std::uint64_t u1, std::uint64_t u2, std::string_view t3, std::string_view t4);

    // The decimal places given to the last ID4 line written.
    std::uint32_t DecimalPlaces() const { return decimals_; }
    bool Failed() const { return failed_; }
    const std::string& ErrorText() const { return file_.ErrorText(); }

private:
    enum class Fold { InSet, Outside };

    bool Writable() const { return file_.IsOpen(); }
    bool Emit(std::string line, Fold fold);
    int WriteMA5Pair(const char* first, const char* second, std::int64_t x1, std::int64_t x2,
                     std::string_view t3, std::int64_t x4, std::int64_t x5, std::string_view t6);

    std::uint32_t segmentCount_ = 0;
    std::uint32_t setCount_ = 0;
    std::uint16_t crc_ = 0;
    bool opened_ = false;
    bool failed_ = false;
    std::uint32_t decimals_ = 0;
    platform::CAtomicFile file_;
};
