// The update check's whole reply path: a server on the loopback answers the program's request
// with the input as its raw HTTP response (status line, headers, body, or anything else). The
// check ends in at most one reaction.
#include "host/update_check.h"

#include "tiny_http_server.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

class RecordedCheck : public pantegra::CUpdateCheck {
public:
    RecordedCheck()
        : CUpdateCheck("1.0.0.0",
                       {std::chrono::milliseconds(500), std::chrono::milliseconds(500)}) {}
    void OnUpdateAvailable(const std::string&) override { ++reactions; }
    void OnUpToDate() override { ++reactions; }
    void OnCheckError() override { ++reactions; }
    int reactions = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::mutex responseLock;
    static std::string response;
    static auto* server = [] {
        ::setenv("no_proxy", "127.0.0.1", 1); // the loopback server, never a proxy
        return new hosttest::TinyHttpServer(
            [](hosttest::TinyHttpServer&, int fd, const std::string&) {
                std::lock_guard<std::mutex> guard(responseLock);
                hosttest::TinyHttpServer::Send(fd, response);
            });
    }();
    {
        std::lock_guard<std::mutex> guard(responseLock);
        response.assign(reinterpret_cast<const char*>(data), size);
    }
    RecordedCheck check;
    check.Check(server->Url("/v.txt"));
    if (check.reactions > 1) {
        std::abort(); // one check, one reaction at most
    }
    return 0;
}
