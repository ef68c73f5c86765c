// The notice request: one form POST over HTTP or HTTPS (peers verified as everywhere), with
// time-outs, a limit on the whole request, a cap on the reply and a stop that aborts a running
// transfer.
#pragma once

#include <string>
#include <vector>

#include "core/records/ConnectionRecords.h"
#include "core/records/OptionsRecords.h"
#include "kit/text/StopCheck.h"
#include "kit/transfer/TransferSettings.h"

class CNoticeHttpClient {
public:
    // A longer reply is refused: a notice is a small page.
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
    // The whole request, however the peer paces its bytes, ends within this time.
    static constexpr long kTotalLimitSeconds = 60;

    // URL is the whole address (http or https); TimeOutSeconds bounds the connect and every
    // silence of the reply.
    explicit CNoticeHttpClient(THTTPOptions settings);

    void SetStopCheck(tw::StopCheck stop) { stop_ = std::move(stop); }
    void SetTrust(tw::TlsTrust trust) { trust_ = std::move(trust); }
    void SetTotalLimit(long seconds) { totalLimitSeconds_ = seconds; }

    // Posts the fields in order as a form. 0 with the reply's body when the HTTP status is a
    // success (2xx); -1 when no reply came in time, the address is not http or https, the
    // reply was too long, a redirect (which is not followed) or any other status, or the stop
    // ended the transfer.
    int PostForm(const std::vector<TFormField>& fields, std::string& body);
    const std::string& LastError() const { return error_; }

private:
    THTTPOptions settings_;
    tw::StopCheck stop_;
    tw::TlsTrust trust_;
    std::string error_;
    long totalLimitSeconds_ = kTotalLimitSeconds;
};
