// Sends one e-mail over SMTP: the backup files of a run or the error report of a run.
#pragma once

#include <string>

#include "core/records/BackupFileRecords.h"
#include "kit/text/StopCheck.h"
#include "kit/transfer/SmtpMailer.h"

class CMailSender {
public:
    explicit CMailSender(const TSMTPOptions& settings);
    CMailSender(const CMailSender&) = delete;
    CMailSender& operator=(const CMailSender&) = delete;

    // 0 sent, -1 failed (the error text says why). With `textAttachments` the attachments are
    // UTF-8 text and go out as such.
    int Send(const TEmail& mail, bool textAttachments = false);

    void SetStopCheck(tw::StopCheck stop) { m_Stop = std::move(stop); }
    const std::wstring& GetErrorText() const { return m_ErrorText; }
    int GetErrorCode() const { return m_ErrorCode; }

private:
    tw::SmtpSettings m_Settings;
    tw::StopCheck m_Stop;
    std::wstring m_ErrorText;
    int m_ErrorCode = 0;
};
