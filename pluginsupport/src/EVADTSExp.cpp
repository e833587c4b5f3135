/*
 * Writes an audit export as text lines of elements joined by "*", each line ending in CR LF. The
 * calls must come in order: Open, WriteDXS, then per set WriteST, the segment writers, WriteG85
 * and WriteSE, and finally WriteDXE, which commits the file. Lines emitted as InSet are folded
 * into crc_ and counted in segmentCount_, and WriteST resets both. Once a write fails, failed_ is
 * set and the file is discarded.
 */
#include "pluginsupport/EVADTSExp.h"

#include <cstdio>
#include <ctime>

#include "pluginsupport/AnsiText.h"
#include "pluginsupport/Crc16.h"

namespace {

// Builds one segment line: the tag, then every element behind its own "*".
class Line {
public:
    // The tag begins the line, and every element after it adds its own leading "*", so an empty
    // element is a bare "*".
    explicit Line(const char* tag) : text_(tag) {}

    // A signed number written only when >= 0.
    Line& NonNegative(std::int64_t x) { return x >= 0 ? Element(std::to_string(x)) : Empty(); }
    // A number written only when != 0; a negative one is read as 32-bit unsigned.
    Line& NonZero(std::int64_t x) {
        // Zero gives an empty element, and a negative value wraps to 32 bits: -1 is written as
        // 4294967295.
        if (x == 0) {
            return Empty();
        }
        return x > 0 ? Element(std::to_string(x))
                     : Element(std::to_string(static_cast<std::uint32_t>(x)));
    }
    Line& Unsigned(std::uint64_t u) { return Element(std::to_string(u)); }
    // A text cut to `width` characters.
    Line& Text(std::string_view t, std::size_t width) {
        // The width counts bytes after the conversion to Windows-1252, so each character that
        // cannot be converted costs one "?".
        std::string bytes = ElementText(t);
        if (bytes.size() > width) {
            bytes.resize(width);
        }
        return Element(bytes);
    }
    // A text written whole.
    Line& Whole(std::string_view t) { return Element(ElementText(t)); }
    Line& Literal(std::string_view t) { return Element(std::string(t)); }
    Line& Empty(int count = 1) {
        // With VA3, NonNegative(5), Empty(), NonNegative(-1) and Empty() in turn, the line reads
        // "VA3*5***".
        text_.append(static_cast<std::size_t>(count), '*');
        return *this;
    }
    // Moves the text out, so each Line gives its text once.
    std::string Take() { return std::move(text_); }

    // Windows-1252 bytes of `t` with the separator and line breaks made harmless.
    static std::string ElementText(std::string_view t) {
        std::string bytes = Utf8ToWindows1252(t);
        for (char& c : bytes) {
            // A "*" inside a value would split it into two elements, and CR or LF would end the
            // line, so each becomes a space.
            if (c == '*' || c == '\r' || c == '\n') {
                c = ' ';
            }
        }
        return bytes;
    }

private:
    Line& Element(const std::string& value) {
        text_.push_back('*');
        text_.append(value);
        return *this;
    }

    std::string text_;
};

} // namespace

CEVADTSExp::~CEVADTSExp() = default;

bool CEVADTSExp::Open(const std::string& path) {
    if (opened_) {
        return false;
    }
    // Each file starts a fresh count of sets, segments and CRC.
    segmentCount_ = 0;
    crc_ = 0;
    setCount_ = 0;
    opened_ = file_.Create(path, platform::LinkRule::Follow); // the user's chosen file
    return opened_;
}

bool CEVADTSExp::Emit(std::string line, Fold fold) {
    line.append("\r\n");
    if (fold == Fold::InSet) {
        // The CRC covers the whole line including its CR LF, and it is updated before the write.
        Crc16Update(line.size(), crc_, reinterpret_cast<const std::uint8_t*>(line.data()));
    }
    if (!file_.Write(line.data(), line.size())) {
        failed_ = true;
        // After a failed write the file is dropped, and later calls write nothing.
        file_.Discard();
        return false;
    }
    if (fold == Fold::InSet) {
        ++segmentCount_;
    }
    return true;
}

int CEVADTSExp::WriteDXS(std::string_view communicationId) {
    // The id is checked after conversion and needs at least three bytes, of which only the first
    // three are used, giving "DXS*ABC*VA*V0/6*1" for "ABC"; the line is outside any set.
    const std::string id = Line::ElementText(communicationId);
    if (!Writable() || id.size() < 3) {
        return 0;
    }
    Line line("DXS");
    line.Literal(id.substr(0, 3)).Literal("VA").Literal("V0/6").Literal("1");
    return Emit(line.Take(), Fold::Outside) ? 1 : 0;
}

int CEVADTSExp::WriteST() {
    if (!Writable()) {
        return 0;
    }
    ++setCount_;
    segmentCount_ = 0;
    // EVA-DTS sets start the CRC at 0 (CRC-16/ARC), which is what readers check.
    crc_ = 0;
    // The set's control number: SE repeats it, and a reader pairs the two, so a second set is
    // "0002" here as in its SE line (a fixed "0001" would contradict its own trailer).
    char control[16];
    // "%04lu" pads to four digits, so set 2 gives "0002", and from 10000 on the number simply
    // grows longer.
    std::snprintf(control, sizeof control, "%04lu", static_cast<unsigned long>(setCount_));
    Line line("ST");
    line.Literal("001").Literal(control);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteG85() {
    // Needs a set begun by WriteST; the CRC covers ST and every InSet line since it, but not this
    // G85 line.
    if (!Writable() || setCount_ == 0) {
        return 0;
    }
    char digits[8];
    // Written as four upper-case hex digits: 0x0A3F gives "0A3F".
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(crc_));
    Line line("G85");
    line.Literal(digits);
    if (!Emit(line.Take(), Fold::Outside)) {
        return 0;
    }
    // G85 is counted as a segment of its set, though it is outside the CRC.
    ++segmentCount_;
    crc_ = 0;
    return 1;
}

int CEVADTSExp::WriteSE() {
    if (!Writable() || setCount_ == 0) {
        return 0;
    }
    // SE counts itself as well: ST, ID1 and VA1 make 3, G85 makes 4, and SE then writes
    // "SE*5*0001".
    ++segmentCount_;
    char control[16];
    std::snprintf(control, sizeof control, "%04lu", static_cast<unsigned long>(setCount_));
    Line line("SE");
    line.Unsigned(segmentCount_).Literal(control);
    if (!Emit(line.Take(), Fold::Outside)) {
        return 0;
    }
    segmentCount_ = 0;
    return 1;
}

int CEVADTSExp::WriteDXE() {
    if (!Writable()) {
        return 0;
    }
    Line line("DXE");
    line.Literal("1").Unsigned(setCount_);
    if (!Emit(line.Take(), Fold::Outside)) {
        return 0;
    }
    // The DXE line must be written before Commit makes the file visible, and a failed commit also
    // sets failed_.
    if (!file_.Commit()) {
        failed_ = true;
        return 0;
    }
    return 1;
}

int CEVADTSExp::WriteID1(std::string_view t1, std::string_view t2, std::int64_t k3,
                         std::string_view t4, std::string_view t5, std::string_view t6) {
    // Without t6 nothing is written; k3 is written only when it is above zero.
    if (!Writable() || t6.empty()) {
        return 0;
    }
    Line line("ID1");
    line.Text(t1, 20).Text(t2, 20);
    if (k3 > 0) {
        line.Unsigned(static_cast<std::uint64_t>(k3));
    } else {
        line.Empty();
    }
    line.Text(t4, 30).Text(t5, 12).Text(t6, 20);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteID4(std::uint32_t decimals, std::string_view currency) {
    const std::string code = Line::ElementText(currency);
    // The currency must be exactly three bytes after conversion, and decimals must run from 0 to
    // 9; 0 decimals leaves the element empty, so 2 and "EUR" give "ID4*2**EUR".
    if (!Writable() || decimals > 9 || code.size() != 3) {
        return 0;
    }
    Line line("ID4");
    if (decimals > 0) {
        line.Unsigned(decimals);
    } else {
        line.Empty();
    }
    line.Empty().Literal(code);
    if (!Emit(line.Take(), Fold::InSet)) {
        return 0;
    }
    // Kept only after the line has been written.
    decimals_ = decimals;
    return 1;
}

int CEVADTSExp::WriteAM1(std::string_view t1, std::string_view t2, std::string_view t3,
                         std::string_view t4, std::string_view t5) {
    // Without t5 nothing is written.
    if (!Writable() || t5.empty()) {
        return 0;
    }
    Line line("AM1");
    line.Text(t1, 20).Text(t2, 20).Text(t3, 20).Text(t4, 12).Text(t5, 20);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteVA1(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::int64_t x4) {
    if (!Writable()) {
        return 0;
    }
    Line line("VA1");
    // The elements run x1, empty, x2, x3, two empties, x4, empty, giving "VA1*x1**x2*x3***x4*",
    // and each negative value leaves its place empty.
    line.NonNegative(x1).Empty().NonNegative(x2).NonNegative(x3).Empty(2).NonNegative(x4).Empty();
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteVA3(std::int64_t x1, std::int64_t x2) {
    if (!Writable()) {
        return 0;
    }
    Line line("VA3");
    line.NonNegative(x1).Empty().NonNegative(x2).Empty();
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteCA2(std::int64_t x1, std::int64_t x2, std::int64_t x3) {
    if (!Writable()) {
        return 0;
    }
    Line line("CA2");
    line.NonNegative(x1).Empty().NonNegative(x2).NonNegative(x3);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteCA3(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::int64_t x4,
                         std::int64_t x5, std::int64_t x6) {
    if (!Writable()) {
        return 0;
    }
    Line line("CA3");
    line.NonNegative(x1).NonNegative(x2).Empty().NonNegative(x3).NonNegative(x4).NonNegative(x5);
    line.Empty().NonNegative(x6);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteCA8(std::int64_t x1, std::int64_t x2) {
    if (!Writable()) {
        return 0;
    }
    Line line("CA8");
    line.NonNegative(x1).NonNegative(x2);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteCA11(std::uint64_t u1, std::uint64_t u2) {
    if (!Writable()) {
        return 0;
    }
    Line line("CA11");
    // Two values, then seven empty elements.
    line.Unsigned(u1).Unsigned(u2).Empty(7);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteCA14(std::uint64_t u1, std::uint64_t u2) {
    if (!Writable()) {
        return 0;
    }
    Line line("CA14");
    line.Unsigned(u1).Empty().Unsigned(u2).Empty(2);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteDA2(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::string_view t4) {
    if (!Writable()) {
        return 0;
    }
    Line line("DA2");
    line.NonNegative(x1).Empty().NonNegative(x2).NonNegative(x3);
    // t4 is added only when non-empty, so no trailing "*" stands for it otherwise.
    if (!t4.empty()) {
        line.Text(t4, 12);
    }
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteDA4(std::int64_t x1, std::int64_t x2, std::int64_t x3, std::string_view t4) {
    if (!Writable()) {
        return 0;
    }
    Line line("DA4");
    line.NonNegative(x1).NonNegative(x2);
    // t4 takes the third place when given; otherwise x3 fills it only when not negative, and the
    // line simply ends after x2.
    if (!t4.empty()) {
        line.Text(t4, 12);
    } else if (x3 >= 0) {
        line.NonNegative(x3);
    }
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WritePA1(std::string_view t1, std::uint64_t price, std::string_view t3,
                         std::int64_t x4, std::int64_t x5, std::int64_t x6, std::uint8_t flag) {
    // t1 is required and is cut to 6 bytes, while t3 is written whole; flag may only be 0 or 1.
    if (!Writable() || t1.empty() || flag > 1) {
        return 0;
    }
    Line line("PA1");
    line.Text(t1, 6).Unsigned(price).Whole(t3).NonNegative(x4).NonNegative(x5).NonNegative(x6);
    line.Unsigned(flag);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WritePA2(std::int64_t x1, std::int64_t x2) {
    if (!Writable()) {
        return 0;
    }
    Line line("PA2");
    line.Empty(2).NonNegative(x1).NonNegative(x2);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteEA3(std::int64_t time, std::string_view t1, std::string_view t2,
                         std::string_view t3) {
    if (!Writable()) {
        return 0;
    }
    const std::time_t moment = static_cast<std::time_t>(time);
    std::tm local{};
    char date[16];
    char clock[16];
    // The time is turned into local date digits (year, month, day) and clock digits (hours,
    // minutes, seconds); if that fails, nothing is written.
    if (localtime_r(&moment, &local) == nullptr ||
        std::strftime(date, sizeof date, "%y%m%d", &local) == 0 ||
        std::strftime(clock, sizeof clock, "%H%M%S", &local) == 0) {
        return 0;
    }
    return WriteEA3Digits(date, clock, t1, t2, t3);
}

int CEVADTSExp::WriteEA3Digits(std::string_view date, std::string_view clock, std::string_view t1,
                               std::string_view t2, std::string_view t3) {
    if (!Writable()) {
        return 0;
    }
    Line line("EA3");
    // A leading empty element, date, clock, the three texts and four trailing empty elements.
    line.Empty().Whole(date).Whole(clock).Whole(t1).Whole(t2).Whole(t3).Empty(4);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteLA1(std::uint8_t b1, std::string_view t2, std::uint64_t u3, std::int64_t x4,
                         std::int64_t x5) {
    if (!Writable()) {
        return 0;
    }
    Line line("LA1");
    line.Unsigned(b1).Whole(t2).Unsigned(u3).NonNegative(x4).NonNegative(x5);
    return Emit(line.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteMA5Pair(const char* first, const char* second, std::int64_t x1,
                             std::int64_t x2, std::string_view t3, std::int64_t x4, std::int64_t x5,
                             std::string_view t6) {
    if (!Writable()) {
        return 0;
    }
    Line a("MA5");
    // Zero values come out as empty elements through NonZero.
    a.Empty().Literal("VLM001").Literal(first).NonZero(x1).NonZero(x2).Text(t3, 12).Empty();
    Line b("MA5");
    b.Empty().Literal("VLM001").Literal(second).NonZero(x4).NonZero(x5).Text(t6, 12).Empty();
    // The second line is written only when the first succeeded, so a failure can leave only the
    // first line in the file.
    return Emit(a.Take(), Fold::InSet) && Emit(b.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteMA5_001_002(std::int64_t x1, std::int64_t x2, std::string_view t3,
                                 std::int64_t x4, std::int64_t x5, std::string_view t6) {
    return WriteMA5Pair("001", "002", x1, x2, t3, x4, x5, t6);
}

int CEVADTSExp::WriteMA5_003_004(std::int64_t x1, std::int64_t x2, std::string_view t3,
                                 std::int64_t x4, std::int64_t x5, std::string_view t6) {
    return WriteMA5Pair("003", "004", x1, x2, t3, x4, x5, t6);
}

int CEVADTSExp::WriteMA5_005_006(std::uint64_t u1, std::string_view t2, std::uint64_t u3,
                                 std::string_view t4) {
    if (!Writable()) {
        return 0;
    }
    Line a("MA5");
    a.Empty().Literal("VLM001").Literal("005").Unsigned(u1).Text(t2, 12).Empty();
    Line b("MA5");
    b.Empty().Literal("VLM001").Literal("006").Unsigned(u3).Text(t4, 12).Empty();
    return Emit(a.Take(), Fold::InSet) && Emit(b.Take(), Fold::InSet) ? 1 : 0;
}

int CEVADTSExp::WriteMA5_007(std::uint64_t u1, std::uint64_t u2, std::string_view t3,
                             std::string_view t4) {
    if (!Writable()) {
        return 0;
    }
    Line a("MA5");
    // Both lines carry the same u1 and u2, tagged "007" and "008", and differ only in their text.
    a.Empty().Literal("VLM001").Literal("007").Unsigned(u1).Unsigned(u2).Text(t3, 12).Empty();
    Line b("MA5");
    b.Empty().Literal("VLM001").Literal("008").Unsigned(u1).Unsigned(u2).Text(t4, 12).Empty();
    return Emit(a.Take(), Fold::InSet) && Emit(b.Take(), Fold::InSet) ? 1 : 0;
}
