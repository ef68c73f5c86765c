// What the FTP and SFTP clients share: their settings, one curl handle kept open between the
// calls, the stop check handed to it, running a request with the reason of its failure, the
// upload of a local file, and the text of the last failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "kit/text/StopCheck.h"
#include "kit/transfer/CurlEasy.h"
#include "kit/transfer/TransferSettings.h"
#include "kit/transfer/UploadSource.h"

namespace tw {

template <class Settings>
class CurlSession {
public:
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    bool IsConnected() const { return connected_; }
    void SetStopCheck(StopCheck stop) {
        stop_ = std::move(stop);
        if (curl_) curl_->SetStopCheck(stop_);
    }
    const std::string& LastError() const { return error_; }

protected:
    explicit CurlSession(Settings settings) : settings_(std::move(settings)) {}
    ~CurlSession() = default;

    bool Fail(std::string text) {
        error_ = std::move(text);
        return false;
    }
    // A new handle through the settings' proxy that asks the stop check; false when the
    // library cannot make one.
    bool OpenHandle() {
        curl_ = std::make_unique<CurlEasy>();
        if (!*curl_) return Fail("The network library could not be prepared.");
        curl_->SetProxy(settings_.proxy);
        curl_->SetStopCheck(stop_);
        return true;
    }
    void CloseHandle() {
        curl_.reset();
        connected_ = false;
    }

    // Sets the options every request of the protocol needs on a handle reset for a new request.
    virtual void PrepareRequest() = 0;
    // Why the request that just failed did: curl's own reason, unless the protocol knows better.
    virtual std::string FailureReason() const { return curl_->ErrorText(); }

    // Runs the prepared request; false with the reason kept as the last error.
    bool Run() {
        if (curl_->Perform() == CURLE_OK) return true;
        return Fail(FailureReason());
    }

    // Stores `local` at `url` on a new request; with `resume` the transfer goes on from the size
    // the server already holds. *sent receives the bytes this attempt sent.
    bool SendFile(const std::filesystem::path& local, const std::string& url, bool resume, std::uint64_t* sent) {
        UploadSource source;
        std::string why;
        if (!source.Open(local, &why)) return Fail(why);
        PrepareRequest();
        CURL* h = curl_->get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        source.Attach(h);
        if (resume) curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(-1));
        const bool ok = Run();
        curl_off_t uploaded = 0;
        if (curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK && sent && uploaded > 0)
            *sent = static_cast<std::uint64_t>(uploaded);
        return ok;
    }

    Settings settings_;
    std::unique_ptr<CurlEasy> curl_;
    bool connected_ = false;
    StopCheck stop_;
    std::string error_;
};

}  // namespace tw
