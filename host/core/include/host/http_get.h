// One blocking HTTP(S) GET that reads the first bytes of a resource, with connect and total
// time-outs (libcurl). The system's proxy settings (http_proxy, https_proxy, no_proxy) apply.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace pantegra {

struct HttpGetRequest {
    std::string url; // http:// or https:// only; redirects are followed to those only
    std::string agent;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    std::size_t maxBytes = 512; // the body is read up to this many bytes
    bool fresh = true;          // ask caches along the way for a fresh copy
};

enum class HttpGetStatus {
    Ok,         // `body` holds the first bytes of the resource (possibly none)
    OpenFailed, // no answer: the connection, the request or the time-out failed before the
                // headers arrived, or the server answered with an error status
    ReadFailed, // the server answered, but reading the body failed (or timed out)
};

struct HttpGetResult {
    HttpGetStatus status = HttpGetStatus::OpenFailed;
    std::string body;
    std::string error; // libcurl's text of the failure
};

HttpGetResult HttpGetFirstBytes(const HttpGetRequest& request);

// The schemes a redirect from `url` may lead to, as libcurl takes them: an https address stays
// on https (a redirect to plain http would let anyone on the way answer in the server's name);
// an http address may go to either.
std::string RedirectProtocols(const std::string& url);

} // namespace pantegra
