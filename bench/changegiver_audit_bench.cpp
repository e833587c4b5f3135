// Time of the change-giver's audit report over generated audit files of 10 to 10000 coin
// lines (with as many dispensing and price lines). The counter "per_line" is the time of one
// coin line: it stays flat while the file grows when every look-up is an index access.
#include "files/AuditReport.h"
#include "generated_audit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AuditReport(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    char pattern[] = "/tmp/cg_audit_bench.XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    fs::create_directories(dir / "plugin" / "Audit");
    WriteFile(dir / "plugin" / "Audit" / cambiora::kAuditTemplateName, ReadFile(CG_AUDIT_TEMPLATE));
    const fs::path audit = dir / "Audit0001.txt";
    WriteFile(audit, cgtest::GeneratedAudit(lines));
    cambiora::AuditReportOptions options;
    options.pluginFolder = (dir / "plugin").string();
    options.decimalSeparator = ",";
    for (auto _ : state) {
        const cambiora::AuditReportOutcome r = cambiora::BuildAuditReport(audit.string(), options);
        if (r.message) {
            state.SkipWithError("the report failed");
            break;
        }
        benchmark::DoNotOptimize(r.reportPath);
    }
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    fs::remove_all(dir);
}

BENCHMARK(AuditReport)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
