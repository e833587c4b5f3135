// The update check against a real HTTP server on 127.0.0.1: the release comparison, the
// 512-byte read, the three reactions (and none after a failed read), the time-out of a server
// that never answers, and which download addresses may be opened.
#include "host/update_check.h"

#include <gtest/gtest.h>

#include "host/http_get.h"
#include "platform/registry.h"
#include "test_hive.h"
#include "tiny_http_server.h"

namespace {

using hosttest::ScopedEnv;
using hosttest::TinyHttpServer;

// The program's release as the checks see it: 24 October 2012, build 0.
constexpr const char* kProgramFileVersion = "24, 10, 2012, 0";

// Records which reaction the check ended in.
class RecordingCheck : public pantegra::CUpdateCheck {
public:
    explicit RecordingCheck(Timeouts timeouts = {std::chrono::milliseconds(5000),
                                                 std::chrono::milliseconds(10000)})
        : CUpdateCheck(kProgramFileVersion, timeouts) {}
    void OnUpdateAvailable(const std::string& address) override {
        reactions.push_back("available " + address);
    }
    void OnUpToDate() override { reactions.push_back("up to date"); }
    void OnCheckError() override { reactions.push_back("error"); }

    std::vector<std::string> reactions;
};

class UpdateCheckTest : public ::testing::Test {
protected:
    // A proxy configured in the environment must not stand between the test and its server.
    ScopedEnv noProxy_{"no_proxy", "127.0.0.1"};
    ScopedEnv noProxyUpper_{"NO_PROXY", "127.0.0.1"};
};

std::vector<std::string> CheckAgainst(const TinyHttpServer::Handler& handler) {
    TinyHttpServer server(handler);
    RecordingCheck check;
    check.Check(server.Url("/download/areadownload/Pantegra/ptver.txt"));
    return check.reactions;
}

std::vector<std::string> CheckAgainstFile(const std::string& body) {
    return CheckAgainst([body](TinyHttpServer&, int fd, const std::string&) {
        TinyHttpServer::Send(fd, TinyHttpServer::Ok(body));
    });
}

using Reactions = std::vector<std::string>;

TEST_F(UpdateCheckTest, ServerReleaseAgainstTheProgramsRelease) {
    // Beyond the 512 bytes read, the build number would go on with a 7.
    const std::string cut =
        "24|10|2012|" + std::string(500, ' ') + "0" + "7|https://late.example/|";
    ASSERT_EQ(cut.find('7'), pantegra::kVersionFileMaxBytes);
    struct Case {
        std::string file;
        Reactions expected;
    };
    const Case cases[] = {
        {"24|10|2012|1|https://example.com/get/Pantegra.exe|",
         {"available https://example.com/get/Pantegra.exe"}},
        {"24|10|2012|0|https://example.com/get/Pantegra.exe|", {"up to date"}},
        {"23|10|2012|2047|https://example.com/old|", {"up to date"}},
        // An earlier month of a later year is newer: the year dominates the key.
        {"1|3|2013|0|https://example.com/2013|", {"available https://example.com/2013"}},
        // Blanks before numbers are skipped; the address runs to the end without a closing bar.
        {" 24 |\t10| 2012 |\r\n 3|https://example.com/x\r\n",
         {"available https://example.com/x\r\n"}},
        {"nonsense", {"up to date"}},
        {"", {"error"}},
        {cut, {"up to date"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckAgainstFile(c.file), c.expected) << c.file;
    }
}

TEST_F(UpdateCheckTest, RequestAsksForAFreshCopyUnderTheAgentName) {
    TinyHttpServer server([](TinyHttpServer&, int fd, const std::string&) {
        TinyHttpServer::Send(fd, TinyHttpServer::Ok("1|1|2000|0|x|"));
    });
    RecordingCheck check;
    check.Check(server.Url("/download/areadownload/Pantegra/ptver.txt"));
    EXPECT_EQ(check.reactions, Reactions{"up to date"});
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(
        requests[0].starts_with("GET /download/areadownload/Pantegra/ptver.txt HTTP/1.1\r\n"))
        << requests[0];
    for (const char* header :
         {"User-Agent: Update search\r\n", "Cache-Control: no-cache\r\n", "Pragma: no-cache\r\n"}) {
        EXPECT_NE(requests[0].find(header), std::string::npos) << header << requests[0];
    }
}

TEST_F(UpdateCheckTest, ServersThatDoNotDeliverTheFile) {
    struct Case {
        const char* what;
        TinyHttpServer::Handler handler;
        Reactions expected;
    };
    const Case cases[] = {
        {"error status",
         [](TinyHttpServer&, int fd, const std::string&) {
             TinyHttpServer::Send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n"
                                      "Connection: close\r\n\r\n24|10|2013");
         },
         {"error"}},
        {"redirect to a local file",
         [](TinyHttpServer&, int fd, const std::string&) {
             TinyHttpServer::Send(fd, "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n"
                                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
         },
         {"error"}},
        {"closed without an answer", [](TinyHttpServer&, int, const std::string&) {}, {"error"}},
        // The answer began, then the body broke off: the read fails and nothing is said.
        {"body broken off",
         [](TinyHttpServer&, int fd, const std::string&) {
             TinyHttpServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n24|10|20");
         },
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckAgainst(c.handler), c.expected) << c.what;
    }

    RecordingCheck refused;
    refused.Check("http://127.0.0.1:" + std::to_string(hosttest::UnusedLocalPort()) + "/ptver.txt");
    EXPECT_EQ(refused.reactions, Reactions{"error"});

    RecordingCheck notWeb;
    notWeb.Check("file:///etc/hostname");
    EXPECT_EQ(notWeb.reactions, Reactions{"error"});
}

TEST_F(UpdateCheckTest, ServerThatNeverAnswersEndsInTheTimeOut) {
    TinyHttpServer server([](TinyHttpServer& s, int, const std::string&) { s.WaitForStop(); });
    RecordingCheck check({std::chrono::milliseconds(1000), std::chrono::milliseconds(300)});
    check.Check(server.Url("/ptver.txt"));
    EXPECT_EQ(check.reactions, Reactions{"error"});
}

// An http check follows the server's redirect to the file.
TEST_F(UpdateCheckTest, AnHttpCheckFollowsARedirect) {
    const auto reactions = CheckAgainst([](TinyHttpServer&, int fd, const std::string& head) {
        if (head.starts_with("GET /download/")) {
            TinyHttpServer::Send(fd,
                                 "HTTP/1.1 301 Moved Permanently\r\nLocation: /moved/ptver.txt\r\n"
                                 "Content-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            TinyHttpServer::Send(fd, TinyHttpServer::Ok("24|10|2012|1|https://example.com/new|"));
        }
    });
    EXPECT_EQ(reactions, Reactions{"available https://example.com/new"});
}

// Where a redirect may lead: an https check stays on https, where nobody on the way can answer
// in the server's name; an http check may move to either.
TEST(UpdateCheckModelTest, AnHttpsCheckIsNeverRedirectedToHttp) {
    const struct {
        const char* url;
        const char* redirects;
    } cases[] = {
        {"https://updates.example.com/download/ptver.txt", "https"},
        {"HTTPS://UPDATES.EXAMPLE.COM/ptver.txt", "https"},
        {"Https://updates.example.com/ptver.txt", "https"},
        {"http://mirror.example.net/ptver.txt", "http,https"},
        {"HTTP://mirror.example.net/ptver.txt", "http,https"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pantegra::RedirectProtocols(c.url), c.redirects) << c.url;
    }
}

TEST(UpdateCheckModelTest, KeysAndFields) {
    EXPECT_EQ(pantegra::ReleaseKey(24, 10, 2012, 0), (2012u << 20) | (10u << 16) | (24u << 11));
    // A build beyond 11 bits spills into the day.
    EXPECT_EQ(pantegra::ReleaseKey(1, 1, 2012, 2048), pantegra::ReleaseKey(2, 1, 2012, 0));
    EXPECT_EQ(pantegra::ProgramReleaseKey(std::string("24, 10, 2012, 3")),
              pantegra::ReleaseKey(24, 10, 2012, 3));
    EXPECT_EQ(pantegra::ProgramReleaseKey(std::nullopt), 0u);

    const auto v =
        pantegra::ParseVersionFile(std::string("5|6|2020|7|https://a.example/|tail", 32));
    EXPECT_EQ(v.day, 5u);
    EXPECT_EQ(v.month, 6u);
    EXPECT_EQ(v.year, 2020u);
    EXPECT_EQ(v.build, 7u);
    EXPECT_EQ(v.downloadAddress, "https://a.example/");
    // The text ends at a NUL byte; missing fields count as 0.
    const auto cut = pantegra::ParseVersionFile(std::string("5|6\0|2020|7|x|", 13));
    EXPECT_EQ(cut.month, 6u);
    EXPECT_EQ(cut.year, 0u);
    EXPECT_EQ(cut.downloadAddress, "");
}

TEST(UpdateCheckModelTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        const char* opened; // nullptr: not opened
    };
    const Case cases[] = {
        {"https://example.com/get/Pantegra.exe", "https://example.com/get/Pantegra.exe"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://EXAMPLE.COM/X", "HTTPS://EXAMPLE.COM/X"},
        {" https://example.com/x\r\n", "https://example.com/x"},
        {"https://user@example.com:8443/x?a=1#f", "https://user@example.com:8443/x?a=1#f"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.com/x", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"--help", nullptr},
        {"https://", nullptr},
        {"https:///path", nullptr},
        {"https://:80/x", nullptr},
        {"https://exa mple.com", nullptr},
        {"https://example.com/\x01", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto opened = pantegra::WebAddress(c.address);
        EXPECT_EQ(opened, c.opened ? std::optional<std::string>(c.opened) : std::nullopt)
            << c.address;
    }
}

TEST(UpdateCheckModelTest, VersionFileAddressIsASetting) {
    hosttest::TempDir dir;
    ScopedEnv hkcu("PANTEGRA_HKCU", dir.Path() + "/HKCU.reg");
    const std::string builtIn =
        "https://updates.example.com/download/areadownload/Pantegra/ptver.txt";
    EXPECT_EQ(pantegra::VersionFileAddress(builtIn), builtIn);
    ASSERT_TRUE(platform::Registry::SetString(platform::Hive::CurrentUser,
                                              "Software\\Velmora Group\\Pantegra", "UpdateAddress",
                                              "http://mirror.example.net/ptver.txt"));
    EXPECT_EQ(pantegra::VersionFileAddress(builtIn), "http://mirror.example.net/ptver.txt");
}

} // namespace
