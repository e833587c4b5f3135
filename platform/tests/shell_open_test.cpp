// The shell's "open" hands its target to the opener as one argument, never through a shell.
#include "platform/shell_open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using platform_test::ReadFile;
using platform_test::ScopedEnv;
using platform_test::TempDir;
using platform_test::WriteFile;

// An opener that records how many arguments it got and the first one.
std::string MakeRecordingOpener(const TempDir& dir) {
    const std::string script = dir.File("opener");
    WriteFile(script,
              "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::string WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ReadFile(path);
}

TEST(ShellOpenTest, TargetReachesTheOpenerAsOneUninterpretedArgument) {
    TempDir dir;
    const std::string opener = MakeRecordingOpener(dir);
    const std::string target =
        "https://example.com/a b;touch " + dir.File("pwned") + " $(id) `id` '\"|&>x";
    std::string error;
    ASSERT_TRUE(platform::ShellOpen(target, &error, opener)) << error;
    EXPECT_EQ(WaitForFile(opener + ".out"), "1|" + target);
    EXPECT_FALSE(fs::exists(dir.File("pwned")));
    EXPECT_FALSE(fs::exists(dir.File("x")));
}

TEST(ShellOpenTest, MissingOrBrokenOpenerIsReported) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(platform::ShellOpen("https://example.com", &error, "pantegra-no-such-opener"));
    EXPECT_EQ(error, "No such file or directory");

    // Found but not a program the system can run.
    const std::string broken = dir.File("broken");
    WriteFile(broken, "\x7f"
                      "ELF garbage");
    fs::permissions(broken, fs::perms::owner_all);
    error.clear();
    EXPECT_FALSE(platform::ShellOpen("https://example.com", &error, broken));
    EXPECT_EQ(error, "Exec format error");
}

// With a settle time an opener that gives up at once (xdg-open without any browser ends with
// status 3) is a failure; one that ends well, or is still running at the end of the settle
// time (a browser that stays open), is not.
TEST(ShellOpenTest, AnOpenerThatFailsWithinTheSettleTimeIsReported) {
    TempDir dir;
    const struct {
        const char* name;
        const char* body;
        std::chrono::milliseconds settle;
        bool opened;
        const char* error;
    } cases[] = {
        {"no-browser", "exit 3", std::chrono::seconds(30), false, "ended with status 3"},
        {"fine", "exit 0", std::chrono::seconds(30), true, ""},
        {"stays", "exec sleep 5", std::chrono::milliseconds(50), true, ""},
        {"not-waited", "exit 4", std::chrono::milliseconds(0), true, ""},
    };
    for (const auto& c : cases) {
        const std::string opener = dir.File(c.name);
        WriteFile(opener, std::string("#!/bin/sh\n") + c.body + "\n");
        fs::permissions(opener, fs::perms::owner_all);
        std::string error;
        EXPECT_EQ(platform::ShellOpen("/tmp/report.htm", &error, opener, c.settle), c.opened)
            << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

// Runs the test from another working folder and comes back.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedWorkingFolder() { fs::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    fs::path previous_;
};

// An empty or relative entry of PATH names whatever folder the program happens to work in (a
// folder the user opened files from, a stick): an opener planted there must never run. Only
// absolute entries are searched.
TEST(ShellOpenTest, OnlyAbsoluteFoldersOfPathAreSearched) {
    TempDir dir;
    fs::create_directories(dir.File("bin"));
    for (const std::string& folder : {dir.Path(), dir.File("bin")}) {
        const std::string planted = folder + "/pantegra-planted-opener";
        WriteFile(planted, "#!/bin/sh\n: > \"$0.ran\"\n"); // no program of PATH needed
        fs::permissions(planted, fs::perms::owner_all);
    }
    ScopedWorkingFolder inside(dir.Path());
    for (const char* path : {"", ":", "/pantegra-no-such-folder:", ":/pantegra-no-such-folder",
                             "/pantegra-no-such-folder::/bin", ".", "bin", "./bin"}) {
        ScopedEnv env("PATH", std::string(path));
        std::string error;
        EXPECT_FALSE(platform::ShellOpen("https://example.com", &error, "pantegra-planted-opener",
                                         std::chrono::seconds(30)))
            << '"' << path << '"';
        EXPECT_EQ(error, "No such file or directory") << '"' << path << '"';
    }
    EXPECT_FALSE(fs::exists(dir.File("pantegra-planted-opener.ran")));
    EXPECT_FALSE(fs::exists(dir.File("bin/pantegra-planted-opener.ran")));

    // The same opener in an absolute entry is found and runs.
    ScopedEnv env("PATH", "/pantegra-no-such-folder:" + dir.File("bin"));
    std::string error;
    EXPECT_TRUE(platform::ShellOpen("https://example.com", &error, "pantegra-planted-opener",
                                    std::chrono::seconds(30)))
        << error;
    EXPECT_TRUE(fs::exists(dir.File("bin/pantegra-planted-opener.ran")));
}

} // namespace
