// Every loader of the shared modules refuses a file beyond its bound unread: a sparse file
// just over the bound fails at once with the loader's own failure, while a file at the bound
// (where that is small enough to write) still loads.
#include "pluginsupport/CurrencyList.h"
#include "pluginsupport/FirmwareContainer.h"
#include "pluginsupport/ReportFiles.h"

#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

struct Loader {
    const char* name;
    std::uint64_t bound;
    std::function<bool(const std::string& path)> loads;
};

TEST(LoaderBounds, FilesBeyondTheBoundAreRefusedAndFilesWithinAreRead) {
    const Loader loaders[] = {
        {"currency list", kMaxCurrencyListBytes,
         [](const std::string& p) { return ReadCurrencyList(p).has_value(); }},
        {"report template", kMaxReportTemplateBytes,
         [](const std::string& p) {
             return WriteFilledReport(p, nullptr).status != ReportOutcome::Status::TemplateMissing;
         }},
        {"firmware container", pluginsupport::kMaxFirmwareFileBytes,
         [](const std::string& p) {
             const auto r = pluginsupport::DecryptFirmwareFile(p, {});
             return r.error != pluginsupport::ContainerError::OutOfMemory;
         }},
    };
    for (const Loader& l : loaders) {
        testsupport::TempDir dir;
        const std::string path = dir.File("file.html");
        testsupport::WriteWholeFile(path, "EUR\r\n");
        EXPECT_TRUE(l.loads(path)) << l.name;
        std::filesystem::resize_file(path, l.bound + 1);
        EXPECT_FALSE(l.loads(path)) << l.name;
    }
    // The currency list at its bound exactly (1 MB of names) is still read.
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("c.txt"), std::string(kMaxCurrencyListBytes, 'E'));
    EXPECT_TRUE(ReadCurrencyList(dir.File("c.txt")));
}

} // namespace
