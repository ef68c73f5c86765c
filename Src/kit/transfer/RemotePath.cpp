/*
 * Builds the URL text curl needs from remote paths and host names: each "/"-separated level is
 * percent-escaped on its own so the separators survive, and an IPv6 literal host gets brackets.
 */
#include "kit/transfer/RemotePath.h"

#include <curl/curl.h>

#include <memory>

namespace tw {

std::string EscapeRemotePath(const std::string& path) {
    std::string out;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            char* escaped = curl_easy_escape(nullptr, path.data() + start, static_cast<int>(end - start));
            if (escaped) {
                if (!out.empty()) out += '/';
                out += escaped;
                curl_free(escaped);
            }
        }
        start = end + 1;
    }
    // Example: "a b//c/" gives "a%20b/c/", while "/" alone gives "" because out stays empty.
    if (!path.empty() && path.back() == '/' && !out.empty()) out += '/';
    return out;
}

std::string UrlHost(const std::string& host) {
    if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
    return host;
}

}  // namespace tw
