/*
 * Sends the notice request with libcurl. PostForm checks the scheme, builds a URL-encoded form
 * body, and sets protocol, redirect, time and size limits on a fresh CurlEasy handle. The reply
 * goes into a capped buffer, and the outcome becomes 0 or -1, with a message kept in error_.
 * Trust, stop check and total limit take effect only if set before PostForm; between calls the
 * object keeps only its settings and the last error.
 */
#include "ui/main/notices/NoticeHttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "kit/transfer/CurlEasy.h"
#include "platform/CallbackGuard.h"
#include "platform/TextCodec.h"

namespace {

// Deleter for the strings that curl_easy_escape allocates; they must be freed with curl_free.
struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

struct ReplyBuffer {
    std::string bytes;
    bool tooLong = false;
};

// Returning fewer bytes than offered makes libcurl abort with a write error, and tooLong lets
// PostForm report the cap instead of that error. Example: with 1,048,000 bytes held, a 1,000-byte
// chunk would reach 1,049,000, which is above 1,048,576, so the whole chunk is refused.
size_t OnReplyBytes(char* data, size_t size, size_t count, void* target) {
    auto* reply = static_cast<ReplyBuffer*>(target);
    const size_t length = size * count;
    if (reply->bytes.size() + length > CNoticeHttpClient::kMaxReplyBytes) {
        reply->tooLong = true;
        return 0;  // ends the transfer
    }
    reply->bytes.append(data, length);
    return length;
}

bool IsWebAddress(const std::string& url) {
    const std::string lower = [&] {
        std::string text = url.substr(0, 8);
        for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    }();
    return lower.starts_with("http://") || lower.starts_with("https://");
}

// name=value&name=value, each part percent-encoded as a form wants it.
std::string FormBody(CURL* curl, const std::vector<TFormField>& fields) {
    std::string body;
    for (const TFormField& field : fields) {
        const std::string name = tw::WideToUtf8(field.Name);
        const std::string value = tw::WideToUtf8(field.Value);
        const std::unique_ptr<char, CurlFree> escapedName(
            curl_easy_escape(curl, name.c_str(), static_cast<int>(name.size())));
        const std::unique_ptr<char, CurlFree> escapedValue(
            curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size())));
        // curl_easy_escape returns null when it fails; such a field is dropped entirely rather
        // than sent half-encoded.
        if (!escapedName || !escapedValue) continue;
        // The separator goes only between kept fields, so a dropped first field leaves no leading
        // '&'.
        if (!body.empty()) body += '&';
        body += escapedName.get();
        body += '=';
        body += escapedValue.get();
    }
    return body;
}

}  // namespace

CNoticeHttpClient::CNoticeHttpClient(THTTPOptions settings) : settings_(std::move(settings)) {}

int CNoticeHttpClient::PostForm(const std::vector<TFormField>& fields, std::string& body) {
    body.clear();
    const std::string url = tw::WideToUtf8(settings_.URL);
    if (!IsWebAddress(url)) {
        error_ = "The notice address is not an http or https address.";
        return -1;
    }
    tw::CurlEasy curl;
    // A handle that failed to initialise tests false.
    if (!curl) {
        error_ = "The network library could not be prepared.";
        return -1;
    }
    curl.SetTrust(trust_);
    curl.SetStopCheck(stop_);
    curl.ResetRequest();
    CURL* handle = curl.get();
    // A time-out of zero or less falls back to 30 seconds.
    const long seconds = settings_.TimeOutSeconds > 0 ? settings_.TimeOutSeconds : 30;
    // form must stay alive until Perform, because CURLOPT_POSTFIELDS keeps only the pointer to its
    // data.
    const std::string form = FormBody(handle, fields);
    ReplyBuffer reply;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Neither a redirect nor the address itself may lead to another protocol.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A 3xx answer therefore comes back as it is and is rejected below.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, seconds);
    // A transfer slower than 1 byte per second for `seconds` seconds is aborted; this is the bound
    // on silences that the header describes.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
    // A peer that drips a byte now and then passes the speed check; this ends it anyway.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, totalLimitSeconds_);
    // This refuses early when the server announces a larger size; the write callback enforces the
    // cap when no size is announced.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, (tw::GuardedCallback<&OnReplyBytes, 0>));
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    if (!settings_.Username.empty()) {
        const std::string user = tw::WideToUtf8(settings_.Username);
        const std::string password = tw::WideToUtf8(settings_.Password);
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
    }
    const CURLcode code = curl.Perform();
    // Checked before the result code, because the abort from the write callback also gives a
    // non-OK code.
    if (reply.tooLong) {
        error_ = "The notice reply is longer than allowed.";
        return -1;
    }
    if (code != CURLE_OK) {
        error_ = curl.ErrorText();
        return -1;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Only a 3xx status reaches here, so the redirect target is reported but never requested.
    if (status >= 300 && status < 400) {
        // A redirect's body is the server's note about the move, not a notice.
        const char* location = nullptr;
        curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
        error_ = "The notice address answered with a redirect (HTTP " + std::to_string(status) +
                 (location ? std::string(" to ") + location : std::string()) + "), which is not followed.";
        return -1;
    }
    if (status < 200 || status >= 300) {
        // An error page (or any answer but success) is the server's, not a notice.
        error_ = "The notice address answered with HTTP " + std::to_string(status) + ", not with a notice.";
        return -1;
    }
    // Success clears any message left from an earlier call.
    error_.clear();
    body = std::move(reply.bytes);
    return 0;
}
