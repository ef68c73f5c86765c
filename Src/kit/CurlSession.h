// What the FTP and SFTP clients share: their settings, one curl handle kept open between the
// calls, the stop check handed to it, and the text of the last failure.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "kit/CurlEasy.h"
#include "kit/StopCheck.h"
#include "kit/TransferSettings.h"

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

    Settings settings_;
    std::unique_ptr<CurlEasy> curl_;
    bool connected_ = false;
    StopCheck stop_;
    std::string error_;
};

}  // namespace tw
