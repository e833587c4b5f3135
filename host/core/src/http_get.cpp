#include "host/http_get.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace pantegra {
namespace {

struct Transfer {
    std::size_t maxBytes = 0;
    std::string body;
    bool full = false;         // maxBytes were read; the rest is not wanted
    long status = 0;           // status code of the response being received
    bool finalHeaders = false; // the headers of the response that carries the body are in
};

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

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

HttpGetResult HttpGetFirstBytes(const HttpGetRequest& request) {
    GlobalInit();
    HttpGetResult result;
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = "cannot start an internet session";
        return result;
    }
    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (request.fresh) {
        curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
        list = list ? curl_slist_append(list, "Pragma: no-cache") : nullptr;
        headers.reset(list);
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(request.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

    const CURLcode code = curl_easy_perform(c);
    result.body = std::move(transfer.body);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.full)) {
        result.error = curl_easy_strerror(code);
        result.status = transfer.finalHeaders && transfer.status < 300 ? HttpGetStatus::ReadFailed
                                                                       : HttpGetStatus::OpenFailed;
        return result;
    }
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
