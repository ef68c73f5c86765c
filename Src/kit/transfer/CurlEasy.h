// A libcurl easy handle with the settings every transfer of the kit shares: its error text,
// proxy, trust of TLS peers and the stop request seen from the progress callback.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "kit/text/StopCheck.h"
#include "kit/transfer/TransferSettings.h"

namespace tw {

// Initialises libcurl once per process (thread-safe); false when that failed.
bool EnsureCurlGlobal();

struct CurlSlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistFree>;
// Appends a line; the list takes its own copy.
void AppendLine(CurlSlist& list, const std::string& line);

class CurlEasy {
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Back to a fresh state between two requests, keeping the open connection, and with the
    // shared settings applied again.
    void ResetRequest();
    void SetProxy(const ProxySettings& proxy) { proxy_ = proxy; }
    void SetTrust(const TlsTrust& trust) { trust_ = trust; }
    void SetStopCheck(StopCheck stop) { stop_ = std::move(stop); }

    // Runs the request; on failure the error text says what went wrong (curl's own words,
    // "Stopped" when the stop request ended it).
    CURLcode Perform();
    const std::string& ErrorText() const { return error_; }
    bool Stopped() const { return stopped_; }

private:
    void ApplyShared();
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static CURLcode OnSslContext(CURL*, void* sslContext, void* self);
    static std::size_t DiscardBytes(char*, std::size_t size, std::size_t count, void*) noexcept;

    CURL* handle_ = nullptr;
    char buffer_[CURL_ERROR_SIZE] = {};
    std::string error_;
    ProxySettings proxy_;
    TlsTrust trust_;
    StopCheck stop_;
    bool stopped_ = false;
};

}  // namespace tw
