// A small HTTP server on 127.0.0.1 for the update check's tests: it answers each connection
// with what the test's handler writes, on a thread of its own, and records the requests.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hosttest {

class TinyHttpServer {
public:
    // Called on the server's thread with the connection and the request's head (request line
    // and headers); it writes the answer and returns. The connection is closed afterwards.
    // A handler that must wait (a server that never answers) waits with WaitForStop.
    using Handler = std::function<void(TinyHttpServer& server, int fd, const std::string& head)>;

    explicit TinyHttpServer(Handler handler);
    ~TinyHttpServer(); // stops, joins the thread and closes every socket
    TinyHttpServer(const TinyHttpServer&) = delete;
    TinyHttpServer& operator=(const TinyHttpServer&) = delete;

    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    std::vector<std::string> Requests();

    // Blocks until the server stops.
    void WaitForStop();

    // Writes all of `bytes` to the connection.
    static void Send(int fd, const std::string& bytes);
    // A complete "200 OK" answer with this body.
    static std::string Ok(const std::string& body);

private:
    void Run();

    Handler handler_;
    int listener_ = -1;
    int stop_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 on which nothing listens (bound, then closed).
int UnusedLocalPort();

} // namespace hosttest
