/*
 * Wraps one libcurl easy handle, made after the once-per-process global setup. ApplyShared sets
 * the error buffer, the progress and TLS context callbacks, the discarding writers, the stall
 * limit and the proxy on it. ResetRequest clears the handle between requests and runs ApplyShared
 * again, so proxy changes reach the handle only at the next reset. Perform runs the request and
 * turns its outcome into an error text, telling a stop seen in the progress callback apart from
 * curl's own failures.
 */
#include "kit/transfer/CurlEasy.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <mutex>
#include <system_error>

#include "platform/CallbackGuard.h"

namespace tw {

namespace {
std::atomic<bool> g_CurlReady{false};
}

// The first caller runs curl_global_init; later and concurrent callers wait for it and share its
// outcome through g_CurlReady.
bool EnsureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { g_CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return g_CurlReady;
}

void AppendLine(CurlSlist& list, const std::string& line) {
    // curl_slist_append returns the head of the grown list, or null with the old list left as it
    // was.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

CurlEasy::CurlEasy() {
    if (EnsureCurlGlobal()) handle_ = curl_easy_init();
    // Runs even when no handle was made: ApplyShared then does nothing, and Perform reports the
    // failure.
    ApplyShared();
}

CurlEasy::~CurlEasy() {
    if (handle_) curl_easy_cleanup(handle_);
}

void CurlEasy::ResetRequest() {
    if (!handle_) return;
    curl_easy_reset(handle_);
    ApplyShared();
}

void CurlEasy::ApplyShared() {
    if (!handle_) return;
    // On failure libcurl writes its detailed message into buffer_, which Perform prefers to the
    // generic text of the code.
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, buffer_);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    // libcurl calls the progress callback only with progress turned on, and that callback is where
    // a stop request is seen.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, (GuardedCallback<&CurlEasy::OnProgress, 1>));
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_SSL_CTX_FUNCTION,
                     (GuardedCallback<&CurlEasy::OnSslContext, CURLE_ABORTED_BY_CALLBACK>));
    curl_easy_setopt(handle_, CURLOPT_SSL_CTX_DATA, this);
    // Without callbacks of its own libcurl writes what a request answers to standard output: an
    // FTP size query's "Content-Length" lines, say. A request that wants the bytes sets its own.
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CurlEasy::DiscardBytes);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &CurlEasy::DiscardBytes);
    // A peer that stops answering must not hold the task forever.
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, 120L);
    if (proxy_.kind == ProxyKind::None || proxy_.host.empty()) return;
    const std::string address = proxy_.host + ":" + std::to_string(proxy_.port);
    curl_easy_setopt(handle_, CURLOPT_PROXY, address.c_str());
    switch (proxy_.kind) {
        case ProxyKind::Http:
            curl_easy_setopt(handle_, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            // Without a tunnel an FTP request through an HTTP proxy carries the password in
            // the URL it hands the proxy.
            curl_easy_setopt(handle_, CURLOPT_HTTPPROXYTUNNEL, 1L);
            curl_easy_setopt(handle_, CURLOPT_PROXYAUTH, proxy_.ntlm ? CURLAUTH_NTLM : CURLAUTH_BASIC);
            break;
        case ProxyKind::Socks4:
            curl_easy_setopt(handle_, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS4));
            break;
        case ProxyKind::Socks5:
            curl_easy_setopt(handle_, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5));
            break;
        case ProxyKind::None:
            break;
    }
    if (!proxy_.user.empty()) {
        const std::string user = (proxy_.kind == ProxyKind::Http && proxy_.ntlm && !proxy_.domain.empty())
                                     ? proxy_.domain + "\\" + proxy_.user
                                     : proxy_.user;
        curl_easy_setopt(handle_, CURLOPT_PROXYUSERNAME, user.c_str());
        // SOCKS4 has no password, so it receives only the user name.
        if (proxy_.kind != ProxyKind::Socks4) curl_easy_setopt(handle_, CURLOPT_PROXYPASSWORD, proxy_.password.c_str());
    }
}

int CurlEasy::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* me = static_cast<CurlEasy*>(self);
    if (StopRequested(me->stop_)) {
        me->stopped_ = true;
        // A nonzero return makes libcurl end the transfer; stopped_ lets Perform report it as a
        // stop rather than as curl's abort error.
        return 1;
    }
    return 0;
}

std::size_t CurlEasy::DiscardBytes(char*, std::size_t size, std::size_t count, void*) noexcept { return size * count; }

CURLcode CurlEasy::OnSslContext(CURL*, void* sslContext, void* self) {
    const auto* me = static_cast<CurlEasy*>(self);
    std::error_code ec;
    // With no extra CA file set, or none on disk, the default trust store is used unchanged.
    if (me->trust_.extraCaFile.empty() || !std::filesystem::exists(me->trust_.extraCaFile, ec)) return CURLE_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    // A file that exists but cannot be loaded fails the TLS setup instead of going on with less
    // trust.
    if (!store || X509_STORE_load_file(store, me->trust_.extraCaFile.c_str()) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

CURLcode CurlEasy::Perform() {
    stopped_ = false;
    // Cleared so that a message left by an earlier request cannot be reported for this one.
    buffer_[0] = '\0';
    if (!handle_) {
        error_ = "The network library could not be prepared.";
        return CURLE_FAILED_INIT;
    }
    const CURLcode code = curl_easy_perform(handle_);
    if (code == CURLE_OK) {
        error_.clear();
    } else if (stopped_) {
        error_ = "Stopped";
    } else {
        // curl's messages may end in a line break, which the loop below strips.
        error_ = buffer_[0] ? buffer_ : curl_easy_strerror(code);
        while (!error_.empty() && (error_.back() == '\n' || error_.back() == '\r')) error_.pop_back();
    }
    return code;
}

}  // namespace tw
