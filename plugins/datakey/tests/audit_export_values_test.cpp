// Every number the key holds for an audit reaches its EVA-DTS file as the key holds it: each
// field of the audit as the key stores it (built by the simulator's block builder, decoded as
// the window decodes it), at 0, 1, the top bit of its width alone and the largest its width
// holds, is read back from the element of the file that carries it. The file is read here on
// its own, line by line and element by element.
#include "files/AuditExport.h"
#include "record_builder.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tallivon::test {
namespace {

using devsim::SimAudit;
using Elements = std::vector<std::string>;

constexpr std::size_t kLines = 3; // product lines of the sample

// The file's lines split at "*", by segment tag, in file order.
std::map<std::string, std::vector<Elements>> Segments(const std::string& text) {
    std::map<std::string, std::vector<Elements>> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(at, end - at);
        Elements elements;
        std::size_t from = 0;
        for (std::size_t star = line.find('*'); star != std::string::npos;
             star = line.find('*', from)) {
            elements.push_back(line.substr(from, star - from));
            from = star + 1;
        }
        elements.push_back(line.substr(from));
        out[elements[0]].push_back(elements);
        at = end + 2;
    }
    return out;
}

// Where a value stands in the file: the `occurrence`-th line of `tag` (for MA5 lines, of
// that record number), element `element` (the tag is element 0).
struct Where {
    std::string tag;
    std::size_t occurrence;
    std::size_t element;
    std::string record = {}; // MA5 only
};

enum class Form {
    Number, // the decimal number
    Date,   // the date's year, month and day, two digits at least each
    Time,   // the date's hour, minute and second, two digits at least each
};

struct Field {
    std::string name;
    std::size_t width; // bytes of the key's value
    std::function<void(SimAudit&, std::uint64_t)> set;
    Where where;
    Form form = Form::Number;
    bool extended = false; // in the records written with "ExtendedEVA" on only
};

std::string DateText(std::uint64_t byte) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u%02u%02u", static_cast<unsigned>(byte),
                  static_cast<unsigned>(byte), static_cast<unsigned>(byte));
    return text;
}

// The audit's numbers, each with the element the export writes it to.
std::vector<Field> Fields() {
    std::vector<Field> f;
    const auto counter = [&](const char* name, bool partial, std::size_t at, Where where,
                             Form form = Form::Number, bool extended = false) {
        f.push_back({std::string(partial ? "partial " : "total ") + name, 4,
                     [partial, at](SimAudit& a, std::uint64_t v) {
                         (partial ? a.partial : a.total)[at] = static_cast<std::uint32_t>(v);
                     },
                     where, form, extended});
    };
    f.push_back({"serial",
                 4,
                 [](SimAudit& a, std::uint64_t v) { a.serial = static_cast<std::uint32_t>(v); },
                 {"ID1", 0, 5}});
    f.push_back(
        {"machine serial",
         4,
         [](SimAudit& a, std::uint64_t v) { a.machineSerial = static_cast<std::uint32_t>(v); },
         {"ID1", 0, 6}});
    f.push_back(
        {"machine number",
         2,
         [](SimAudit& a, std::uint64_t v) { a.machineNumber = static_cast<std::uint16_t>(v); },
         {"ID1", 0, 4}});
    counter("sales", false, kSales, {"VA1", 0, 1});
    counter("sales", true, kSales, {"VA1", 0, 3});
    counter("free keys", false, kFreeKeys, {"VA3", 0, 1});
    counter("free keys", true, kFreeKeys, {"VA3", 0, 3});
    counter("coins", true, kCoins, {"CA3", 0, 2});
    counter("notes", true, kNotes, {"CA3", 0, 4});
    counter("coins", false, kCoins, {"CA3", 0, 6});
    counter("notes", false, kNotes, {"CA3", 0, 8});
    counter("overpay", true, kOverpay, {"CA8", 0, 1});
    counter("overpay", false, kOverpay, {"CA8", 0, 2});
    counter("downloaded from key", false, kDownloadedFromKey, {"DA2", 0, 1});
    counter("downloaded from key", true, kDownloadedFromKey, {"DA2", 0, 3});
    counter("loaded on key", false, kLoadedOnKey, {"DA4", 0, 1});
    counter("loaded on key", true, kLoadedOnKey, {"DA4", 0, 2});
    counter("bonus", true, kBonus, {"MA5", 0, 4, "005"}, Form::Number, true);
    counter("bonus", false, kBonus, {"MA5", 0, 4, "006"}, Form::Number, true);
    for (const std::size_t i : {std::size_t{0}, kCoinsCount - 1}) {
        const std::string n = std::to_string(i + 1);
        f.push_back(
            {"coin value " + n,
             2,
             [i](SimAudit& a, std::uint64_t v) { a.coinValues[i] = static_cast<std::uint16_t>(v); },
             {"CA11", i, 1}});
        f.push_back(
            {"coin count " + n,
             2,
             [i](SimAudit& a, std::uint64_t v) { a.coinCounts[i] = static_cast<std::uint16_t>(v); },
             {"CA11", i, 2}});
    }
    for (const std::size_t i : {std::size_t{0}, kNotesCount - 1}) {
        const std::string n = std::to_string(i + 1);
        f.push_back(
            {"note value " + n,
             2,
             [i](SimAudit& a, std::uint64_t v) { a.noteValues[i] = static_cast<std::uint16_t>(v); },
             {"CA14", i, 1}});
        f.push_back(
            {"note count " + n,
             2,
             [i](SimAudit& a, std::uint64_t v) { a.noteCounts[i] = static_cast<std::uint16_t>(v); },
             {"CA14", i, 3}});
    }
    for (const std::size_t i : {std::size_t{0}, kLines - 1}) {
        const std::string n = std::to_string(i + 1);
        const auto line16 = [i](std::vector<std::uint16_t> SimAudit::*member) {
            return [i, member](SimAudit& a, std::uint64_t v) {
                (a.*member)[i] = static_cast<std::uint16_t>(v);
            };
        };
        f.push_back({"cash price " + n, 2, line16(&SimAudit::cashPrices), {"PA1", i, 2}});
        f.push_back(
            {"cash price " + n + " listed", 2, line16(&SimAudit::cashPrices), {"LA1", i, 3}});
        f.push_back({"cash sales " + n, 2, line16(&SimAudit::cashSales), {"PA2", i, 3}});
        f.push_back(
            {"cash sales " + n + " listed", 2, line16(&SimAudit::cashSales), {"LA1", i, 4}});
        f.push_back({"key price " + n, 2, line16(&SimAudit::keyPrices), {"PA1", kLines + i, 2}});
        f.push_back({"key price " + n + " listed",
                     2,
                     line16(&SimAudit::keyPrices),
                     {"LA1", kLines + i, 3}});
        f.push_back({"key sales " + n, 2, line16(&SimAudit::keySales), {"PA2", kLines + i, 3}});
        f.push_back(
            {"key sales " + n + " listed", 2, line16(&SimAudit::keySales), {"LA1", kLines + i, 4}});
    }
    for (const std::size_t item : {std::size_t{1}, std::size_t{2}}) {
        f.push_back({"vend counter " + std::to_string(item + 1),
                     4,
                     [item](SimAudit& a, std::uint64_t v) {
                         a.vends[item] = static_cast<std::uint32_t>(v);
                     },
                     {"MA5", item - 1, 5, "007"},
                     Form::Number,
                     true});
    }
    // Dates as year, month and day digits: every byte of the date at the value.
    const auto date = [&](const char* name, devsim::KeyDate SimAudit::*member, Where where,
                          bool extended) {
        f.push_back({std::string(name) + " date", 1,
                     [member](SimAudit& a, std::uint64_t v) {
                         (a.*member).fill(static_cast<std::uint8_t>(v));
                     },
                     where, Form::Date, extended});
    };
    date("audit", &SimAudit::auditDate, {"EA3", 0, 2}, false);
    f.push_back(
        {"audit time",
         1,
         [](SimAudit& a, std::uint64_t v) { a.auditDate.fill(static_cast<std::uint8_t>(v)); },
         {"EA3", 0, 3},
         Form::Time,
         false});
    date("partial reset", &SimAudit::partialReset, {"EA3", 0, 5}, false);
    date("total counters", &SimAudit::totalDate, {"MA5", 0, 5, "006"}, true);
    date("vend counters", &SimAudit::vendDate, {"MA5", 0, 6, "007"}, true);
    return f;
}

const Elements* Find(const std::map<std::string, std::vector<Elements>>& segments,
                     const Where& where) {
    const auto tag = segments.find(where.tag);
    if (tag == segments.end()) {
        return nullptr;
    }
    std::size_t seen = 0;
    for (const Elements& e : tag->second) {
        if (!where.record.empty() && (e.size() < 4 || e[3] != where.record)) {
            continue;
        }
        if (seen++ == where.occurrence) {
            return &e;
        }
    }
    return nullptr;
}

TEST(AuditExportValues, EveryNumberTheKeyHoldsReachesItsElementWhole) {
    testsupport::TempDir dir;
    AuditExportContext context;
    context.currencyFile = dir.File("currencies.txt");
    testsupport::WriteWholeFile(context.currencyFile, "EUR\r\n");
    for (const Field& field : Fields()) {
        const std::uint64_t largest = (std::uint64_t{1} << (8 * field.width)) - 1;
        const std::uint64_t top = std::uint64_t{1} << (8 * field.width - 1);
        for (const std::uint64_t v : {std::uint64_t{0}, std::uint64_t{1}, top, largest}) {
            SCOPED_TRACE(field.name + " " + std::to_string(v));
            SimAudit audit = devsim::SampleAudit(12, kLines);
            field.set(audit, v);
            const HJAuditRecord record = RecordOf(audit);
            context.extendedEva = field.extended;
            std::string path;
            ASSERT_TRUE(ExportAuditRecord(record, context, dir.Path(), &path));
            const auto segments = Segments(testsupport::ReadWholeFile(path));
            std::remove(path.c_str());
            const Elements* line = Find(segments, field.where);
            ASSERT_NE(line, nullptr) << field.where.tag << " missing";
            ASSERT_GT(line->size(), field.where.element);
            std::string expected = std::to_string(v);
            if (field.form == Form::Date || field.form == Form::Time) {
                expected = DateText(v);
            }
            EXPECT_EQ((*line)[field.where.element], expected);
        }
    }
}

// The audit date goes to the file as the key's own digits, whatever the computer's clock makes
// of it: a local time the spring clock change skips, one the autumn change repeats, and a
// date no calendar has are not turned into the moment they roll over to.
TEST(AuditExportValues, TheAuditDateIsWrittenAsTheKeyHoldsIt) {
    // A zone that puts its clocks forward at 02:00 on the last Sunday of March and back at
    // 03:00 on the last Sunday of October (29 March and 25 October 2026).
    const testsupport::ScopedEnv zone("TZ", std::string("CET-1CEST,M3.5.0,M10.5.0/3"));
    ::tzset();
    struct Row {
        const char* what;
        devsim::KeyDate date; // second, minute, hour, day, month, year
        const char* day;
        const char* clock;
    };
    const Row rows[] = {
        {"an ordinary moment", {3, 7, 9, 5, 3, 11}, "110305", "090703"},
        {"skipped by the spring change", {0, 30, 2, 29, 3, 26}, "260329", "023000"},
        {"repeated by the autumn change", {0, 30, 2, 25, 10, 26}, "261025", "023000"},
        {"the 30th of February", {0, 0, 12, 30, 2, 26}, "260230", "120000"},
        {"the 29th of February of a common year", {0, 0, 0, 29, 2, 25}, "250229", "000000"},
        {"month 13, hour 24, minute 60", {59, 60, 24, 31, 13, 99}, "991331", "246059"},
        {"all zero", {0, 0, 0, 0, 0, 0}, "000000", "000000"},
    };
    testsupport::TempDir dir;
    AuditExportContext context;
    context.currencyFile = dir.File("currencies.txt");
    testsupport::WriteWholeFile(context.currencyFile, "EUR\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SimAudit audit = devsim::SampleAudit(12, kLines);
        audit.auditDate = row.date;
        std::string path;
        ASSERT_TRUE(ExportAuditRecord(RecordOf(audit), context, dir.Path(), &path));
        const auto segments = Segments(testsupport::ReadWholeFile(path));
        std::remove(path.c_str());
        const Elements* line = Find(segments, {"EA3", 0, 0});
        ASSERT_NE(line, nullptr);
        ASSERT_GT(line->size(), 3U);
        EXPECT_EQ((*line)[2], row.day);
        EXPECT_EQ((*line)[3], row.clock);
    }
}

} // namespace
} // namespace tallivon::test
