#include "execution/manager/TaskErrorMail.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/program/LogQueue.h"
#include "core/program/ProgramGlobals.h"
#include "core/program/TaskTable.h"
#include "core/text/TextHelpers.h"
#include "engine/files/ReceiverHelpers.h"
#include "execution/delivery/MailDriver.h"
#include "execution/manager/TaskManager.h"
#include "platform/PathText.h"
#include "platform/ThreadRegistry.h"
#include "stores/MessageHook.h"
#include "stores/RunLogs.h"
#include "stores/ScratchFolder.h"

namespace {

constexpr unsigned kLogWriteWaitMs = 10000;

std::wstring NowAsDisplayText() {
    const std::time_t now = static_cast<std::time_t>(CurrentLocalTime64());
    std::tm local{};
    localtime_r(&now, &local);
    const tw::DisplayOptions styles = tw::DisplayOptionsSnapshot();
    std::wstring text;
    FormatDateTimeText(styles.DataFormat, local.tm_hour, text, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_min, local.tm_sec, local.tm_wday + 1, styles.TimeFormat);
    return text;
}

// The current run log of the log set as a text file in this process's scratch folder; empty
// when there is no run log or the export failed, so that no mail names a missing file.
std::wstring ExportCurrentRunLog(int logSetId, const std::wstring& taskName) {
    // The log writer puts entries into the run log on its own thread: the run's last lines,
    // its errors among them, may not be there yet.
    tw::WaitForLogWrites(kLogWriteWaitMs);
    std::wstring runLog;
    if (!tw::WithTaskLogSet(logSetId, [&runLog](TTaskLogSet& set) { runLog = set.LogFileName; })) return {};
    const std::wstring folder = tw::ScratchFolder();
    if (folder.empty()) return {};
    // The task name is the user's: it must not add folders to the path or break the name.
    std::wstring safeName = taskName;
    SanitizeFileName(safeName);
    std::wstring stamp;
    FormatTime64(L"%Y-%m-%d_%H-%M-%S", stamp, CurrentLocalTime64());
    const std::wstring path = folder + tw::FormatLogText(L"Log of %s-%s.txt", {safeName, stamp});
    // UTF-8, as the run log itself is kept: a mail client shows UTF-16 without a byte-order mark
    // with a NUL between letters.
    return ExportRunLogToText(runLog, path, RunLogTextEncoding::Utf8) == 0 ? path : std::wstring();
}

bool StopWaiting() {
    tw::ThreadMessage message;
    return tw::PeekThreadMessage(message, false) && message.message == WM_STOP_THREAD;
}

}  // namespace

void SendRunErrorMail(TLogEntry& target, const std::wstring& taskName, const std::wstring& errorText) {
    const TOptions options = tw::CopyOptions();
    std::wstring body = tw::FormatLogText(L"Sender: %s\r\nTask Name: %s\r\nSending Time: %s\r\nInformation:\r\n",
                                          {tw::kProductTitle, taskName, NowAsDisplayText()}) +
                        errorText;
    TEmail mail = options.EMail;
    std::wstring attachment;
    if ((options.EmailErrorReport & 1) != 0) {
        body += L"Please view the complete logs in the attachment.";
        attachment = ExportCurrentRunLog(target.LogID, taskName);
        mail.AttachmentsPathList.clear();
        if (!attachment.empty()) mail.AttachmentsPathList.push_back(attachment);
        mail.AttcchmentCount = static_cast<int>(mail.AttachmentsPathList.size());
    }
    mail.ZipAttachments = (options.EmailErrorReport >> 1) & 1;
    mail.Body = body;
    mail.BodySize = static_cast<int>(body.size());

    tw::PostGeneralLine(&target, L"Sending email with the error report...");
    CMailSender sender(options.SMTPOptions);
    sender.SetStopCheck(&StopWaiting);
    if (sender.Send(mail, true) == 0)
        tw::PostGeneralLine(&target, L"Successfully sent the email.");
    else
        tw::PostGeneralLine(&target, L"Failed to send the email!");
    if (!attachment.empty()) {
        std::error_code error;
        std::filesystem::remove(tw::WideToPath(attachment), error);
    }
}
