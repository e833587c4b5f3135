/*
 * Serves one loopback connection at a time on its own thread. Run accepts a connection, reads the
 * request head, records it, hands the connection to the handler and closes it. An eventfd is the
 * stop signal: the destructor writes to it, which wakes Run and any handler blocked in
 * WaitForStop, then joins the thread.
 */
#include "tiny_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace hosttest {
namespace {

// Binding to port 0 lets the system pick a free port, which getsockname then reads back into port.
int BoundSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

TinyHttpServer::TinyHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = BoundSocket(port_);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    if (::listen(listener_, 8) != 0 || stop_ < 0) {
        throw std::runtime_error("listen");
    }
    // The thread starts last, once both descriptors it polls exist.
    thread_ = std::thread([this] { Run(); });
}

TinyHttpServer::~TinyHttpServer() {
    // Nothing reads the counter back, so stop_ stays readable and every later poll on it returns
    // at once.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(listener_);
    ::close(stop_);
}

std::string TinyHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TinyHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TinyHttpServer::WaitForStop() {
    pollfd p{stop_, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0) {
    }
}

void TinyHttpServer::Send(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // With MSG_NOSIGNAL, a closed peer gives an error instead of SIGPIPE; on an error or a
        // zero return, the rest of the bytes is dropped.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string TinyHttpServer::Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void TinyHttpServer::Run() {
    for (;;) {
        pollfd fds[2] = {{stop_, POLLIN, 0}, {listener_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        // A stop wins over a pending connection when both are ready.
        if (fds[0].revents != 0) {
            return;
        }
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::string head;
        char buffer[1024];
        // Reads until the blank line that ends the headers. A peer that closes early, or a stop,
        // leaves a partial head, which is still recorded and passed on.
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd in[2] = {{stop_, POLLIN, 0}, {fd, POLLIN, 0}};
            if (::poll(in, 2, -1) < 0 || in[0].revents != 0) {
                break;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            head.append(buffer, static_cast<std::size_t>(n));
        }
        {
            // The head is recorded before the handler runs, so Requests shows it even while the
            // handler waits.
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
        }
        handler_(*this, fd, head);
        ::close(fd);
    }
}

int UnusedLocalPort() {
    int port = 0;
    ::close(BoundSocket(port));
    return port;
}

} // namespace hosttest
