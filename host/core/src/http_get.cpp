/*
 * Fetches at most a given number of bytes from an http or https address through libcurl, which is
 * loaded on first use and bound by name. HttpGetFirstBytes sets up one easy handle and passes a
 * single Transfer to both callbacks. OnHeader tracks each response's status and notes when the
 * final headers arrive. OnBody appends up to maxBytes and then cuts the transfer short. The
 * result's status separates a failure to connect or a refused answer from a break while reading.
 * Stopping at the limit counts as success, and a non-2xx final status clears the body.
 */
#include "host/http_get.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/dynload.h"

namespace pantegra {
namespace {

struct Transfer {
    // This is the limit on kept body bytes. A value of 0 makes OnBody mark the transfer full on
    // the first chunk.
    std::size_t maxBytes = 0;
    std::string body;
    bool full = false;         // maxBytes were read; the rest is not wanted
    long status = 0;           // status code of the response being received
    bool finalHeaders = false; // the headers of the response that carries the body are in
};

// Called once per header line, for every response in a redirect chain. A status line such as
// "HTTP/1.1 301 Moved" sets status to 301, so the blank line ending that block leaves finalHeaders
// false and the next response decides again. The full length is returned so libcurl carries on.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    if (line.starts_with("HTTP/")) {
        const std::size_t blank = line.find(' ');
        t->status = blank == std::string::npos ? 0 : std::atol(line.c_str() + blank + 1);
    } else if (line == "\r\n" || line == "\n") {
        // Informational and redirect responses are followed by the one that counts.
        t->finalHeaders = t->status >= 200 && (t->status < 300 || t->status >= 400);
    }
    return size * count;
}

// Example with maxBytes 100 and 60 bytes already kept: a 50-byte chunk has 40 bytes taken and the
// body reaches 100. Full is set and 0 is returned, which libcurl reports as a write error. A chunk
// that fits exactly returns its whole size, and the next chunk then gets 0.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::size_t take = std::min(n, t->maxBytes - t->body.size());
    t->body.append(data, take);
    if (t->body.size() >= t->maxBytes) {
        t->full = true;
        return take == n ? n : 0; // a short count ends the transfer
    }
    return n;
}

// libcurl, with its TLS stack, is loaded when the first check runs, not with the program:
// most runs never check for updates. Only its declarations come from the header.
struct CurlApi {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    std::string error; // why it could not be loaded

    bool Ok() const {
        return globalInit && easyInit && easySetopt && easyPerform && easyCleanup && easyStrerror &&
               slistAppend && slistFreeAll;
    }
};

const CurlApi& Curl() {
    // The function-local static runs the lambda once, on the first call. Later calls get the same
    // result even when loading failed, so a missing library is not retried.
    static const CurlApi api = [] {
        CurlApi a;
        static platform::DynLibrary library; // never unloaded
        if (!library.Load("libcurl.so.4")) {
            a.error = "the internet library libcurl.so.4 cannot be loaded: " + library.LastError();
            return a;
        }
        a.globalInit = library.Function<decltype(a.globalInit)>("curl_global_init");
        a.easyInit = library.Function<decltype(a.easyInit)>("curl_easy_init");
        a.easySetopt = library.Function<decltype(a.easySetopt)>("curl_easy_setopt");
        a.easyPerform = library.Function<decltype(a.easyPerform)>("curl_easy_perform");
        a.easyCleanup = library.Function<decltype(a.easyCleanup)>("curl_easy_cleanup");
        a.easyStrerror = library.Function<decltype(a.easyStrerror)>("curl_easy_strerror");
        a.slistAppend = library.Function<decltype(a.slistAppend)>("curl_slist_append");
        a.slistFreeAll = library.Function<decltype(a.slistFreeAll)>("curl_slist_free_all");
        if (!a.Ok()) {
            a.error = "the internet library libcurl.so.4 lacks a function: " + library.LastError();
            return a;
        }
        // Global init happens once, here, before any easy handle exists.
        a.globalInit(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

// The deleters reach libcurl through Curl(). By the time a handle exists it is already loaded, so
// they trigger no loading of their own.
struct EasyDeleter {
    void operator()(CURL* c) const { Curl().easyCleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { Curl().slistFreeAll(l); }
};

} // namespace

// Compares the scheme without regard to case. An address starting "HTTPS:" allows redirects to
// https only, so a secure fetch cannot be redirected to plain http. Any other address may be
// redirected to either.
std::string RedirectProtocols(const std::string& url) {
    constexpr std::string_view kSecure = "https:";
    const bool secure = url.size() >= kSecure.size() &&
                        std::equal(kSecure.begin(), kSecure.end(), url.begin(), [](char a, char b) {
                            return a == std::tolower(static_cast<unsigned char>(b));
                        });
    return secure ? "https" : "http,https";
}

HttpGetResult HttpGetFirstBytes(const HttpGetRequest& request) {
    HttpGetResult result;
    const CurlApi& api = Curl();
    if (!api.Ok()) {
        result.error = api.error;
        return result;
    }
    std::unique_ptr<CURL, EasyDeleter> curl(api.easyInit());
    if (!curl) {
        result.error = "cannot start an internet session";
        return result;
    }
    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    // Both no-cache headers are requested. If the first append fails, the list stays null and no
    // extra headers are sent.
    if (request.fresh) {
        curl_slist* list = api.slistAppend(nullptr, "Cache-Control: no-cache");
        list = list ? api.slistAppend(list, "Pragma: no-cache") : nullptr;
        headers.reset(list);
    }
    CURL* c = curl.get();
    api.easySetopt(c, CURLOPT_URL, request.url.c_str());
    api.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    const std::string redirects = RedirectProtocols(request.url);
    api.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirects.c_str());
    api.easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api.easySetopt(c, CURLOPT_MAXREDIRS, 10L);
    api.easySetopt(c, CURLOPT_USERAGENT, request.agent.c_str());
    api.easySetopt(c, CURLOPT_HTTPHEADER, headers.get());
    api.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
    api.easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
    // With NOSIGNAL set, libcurl's timeouts do not rely on signals.
    api.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    api.easySetopt(c, CURLOPT_HEADERDATA, &transfer);
    api.easySetopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    api.easySetopt(c, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = api.easyPerform(c);
    result.body = std::move(transfer.body);
    // A write error after the limit was reached is the cut made by OnBody, not a failure. Other
    // errors count as ReadFailed only when a 2xx final status had already arrived. That separates
    // a drop during the body from a failed connection or a 4xx or 5xx answer, and the partial body
    // is still returned.
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.full)) {
        result.error = api.easyStrerror(code);
        result.status = transfer.finalHeaders && transfer.status < 300 ? HttpGetStatus::ReadFailed
                                                                       : HttpGetStatus::OpenFailed;
        return result;
    }
    // A status of 0, meaning no status line was seen, or any final status outside 200 to 299, such
    // as 404, is treated as a refused open, and the body is dropped.
    if (transfer.status < 200 || transfer.status >= 300) {
        result.error = "the server answered with status " + std::to_string(transfer.status);
        result.status = HttpGetStatus::OpenFailed;
        result.body.clear();
        return result;
    }
    result.status = HttpGetStatus::Ok;
    return result;
}

} // namespace pantegra
