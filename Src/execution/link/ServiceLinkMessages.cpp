/*
 * Encodes and decodes the link's binary traffic: every command from this program and every message
 * from the service starts with a 32-bit code, followed by its fields in little-endian order.
 * Numbers are 4 or 8 bytes; texts are a 32-bit count of UTF-16 code units followed by those units
 * as UTF-16LE. Status lists run until a record with TaskID -1, log-entry lists until a length of
 * -1, and each log entry travels as a small XML document. The readers pull exact byte counts from
 * a LinkByteSource and report a stream cut short or over its limits as Broken, and a code they do
 * not know as UnknownCode.
 */
#include "execution/link/ServiceLinkMessages.h"

#include <cstring>

#include "core/text/DecimalText.h"
#include "core/xml/EncryptedXmlDocument.h"
#include "core/xml/XmlElement.h"
#include "platform/TextCodec.h"

namespace tw {

namespace {

// Least significant byte first: -1 gives eight 0xFF bytes, and 0x0102 gives 02 01 followed by six
// zero bytes.
void AppendInt64(std::string& out, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Reverse of AppendInt32: bytes 01 00 00 00 give 1, and FF FF FF FF give 0xFFFFFFFF, which the
// cast turns into -1.
std::int32_t Int32At(const unsigned char* bytes) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

std::int64_t Int64At(const unsigned char* bytes) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return static_cast<std::int64_t>(bits);
}

// Every encoded command or message starts with these four bytes; SendServiceCommand writes them
// apart from the rest.
std::string WithCode(int code) {
    std::string out;
    AppendInt32(out, code);
    return out;
}

// Offsets follow the order AppendTaskStatus writes: id at 0, stopped at 4, next run at 8, last run
// at 16, state at 24, progress at 28, steps at 32, failed at 36, 40 bytes in all. The two flags
// come back as exactly 0 or 1 whatever non-zero value was sent.
bool ReadTaskStatus(LinkByteSource& source, TServiceTaskStatus& status) {
    unsigned char record[kServiceTaskStatusSize];
    if (!source.ReadExact(record, sizeof record)) return false;
    status.TaskID = Int32At(record);
    status.LastRunStopped = Int32At(record + 4) != 0 ? 1 : 0;
    status.NextRunTime = Int64At(record + 8);
    status.LastRunTime = Int64At(record + 16);
    status.State = Int32At(record + 24);
    status.Progress = Int32At(record + 28);
    status.StepCount = Int32At(record + 32);
    status.LastRunFailed = Int32At(record + 36) != 0 ? 1 : 0;
    return true;
}

LinkRead ReadStatuses(LinkByteSource& source, std::vector<TServiceTaskStatus>& statuses) {
    for (;;) {
        TServiceTaskStatus status;
        if (!ReadTaskStatus(source, status)) return LinkRead::Broken;
        if (status.TaskID == -1) return LinkRead::Complete;
        // The limit is checked before storing, so at most kMaxStatusRecords are kept, and one
        // record more breaks the whole message instead of growing the list.
        if (statuses.size() >= kMaxStatusRecords) return LinkRead::Broken;
        statuses.push_back(status);
    }
}

LinkRead ReadLogEntries(LinkByteSource& source, std::vector<TLogEntry>& entries) {
    for (std::size_t count = 0;; ++count) {
        std::int32_t length = 0;
        if (!ReadInt32(source, length)) return LinkRead::Broken;
        if (length == -1) return LinkRead::Complete;
        // Any negative length other than -1, a text over kMaxLinkTextUnits or one entry past
        // kMaxLogEntriesPerMessage breaks the message.
        if (length < 0 || length > kMaxLinkTextUnits || count >= kMaxLogEntriesPerMessage) return LinkRead::Broken;
        std::string bytes(static_cast<std::size_t>(length) * 2, '\0');
        if (!bytes.empty() && !source.ReadExact(bytes.data(), bytes.size())) return LinkRead::Broken;
        TLogEntry entry;
        // An entry whose XML does not parse is dropped, but its bytes were already read, so the
        // next length is read from the right place.
        if (ParseLogEntryXml(Utf16LeToWide(bytes), entry)) entries.push_back(std::move(entry));
    }
}

}  // namespace

void AppendInt32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// The count is in UTF-16 units, not bytes: a text of two units writes 2 and then 4 bytes.
void AppendText(std::string& out, const std::wstring& text) {
    const std::string units = WideToUtf16Le(text);
    AppendInt32(out, static_cast<std::int32_t>(units.size() / 2));
    out += units;
}

// Writes 4+4+8+8+4+4+4+4 = 40 bytes in the layout ReadTaskStatus reads back.
void AppendTaskStatus(std::string& out, const TServiceTaskStatus& status) {
    AppendInt32(out, status.TaskID);
    AppendInt32(out, status.LastRunStopped);
    AppendInt64(out, status.NextRunTime);
    AppendInt64(out, status.LastRunTime);
    AppendInt32(out, status.State);
    AppendInt32(out, status.Progress);
    AppendInt32(out, status.StepCount);
    AppendInt32(out, status.LastRunFailed);
}

// 12 bytes: code, task id, runOnce; ReadServiceCommand puts runOnce into Value.
std::string EncodeStartTask(int taskId, int runOnce) {
    std::string out = WithCode(PIPE_CMD_START_TASK);
    AppendInt32(out, taskId);
    AppendInt32(out, runOnce);
    return out;
}

std::string EncodeTaskIdCommand(int code, int taskId) {
    std::string out = WithCode(code);
    AppendInt32(out, taskId);
    return out;
}

// Code only; the reader expects no arguments for CLEAR_TASKS or DISCONNECT.
std::string EncodeClearTasks() { return WithCode(PIPE_CMD_CLEAR_TASKS); }

std::string EncodeAddTask(const std::wstring& taskXml) {
    std::string out = WithCode(PIPE_CMD_ADD_TASK);
    AppendText(out, taskXml);
    return out;
}

std::string EncodeModifyTask(int taskId, const std::wstring& taskXml) {
    std::string out = WithCode(PIPE_CMD_MODIFY_TASK);
    AppendInt32(out, taskId);
    AppendText(out, taskXml);
    return out;
}

std::string EncodeOptionsChanged(int workForUser) {
    std::string out = WithCode(PIPE_CMD_OPTIONS_CHANGED);
    AppendInt32(out, workForUser);
    return out;
}

std::string EncodeDisconnect() { return WithCode(PIPE_CMD_DISCONNECT); }

std::string EncodeTaskStatusMessage(const std::vector<TServiceTaskStatus>& statuses) {
    std::string out = WithCode(PIPE_MSG_TASK_STATUS);
    for (const auto& status : statuses) AppendTaskStatus(out, status);
    // The list ends with a default-constructed record; the reader stops at the first record whose
    // TaskID is -1.
    AppendTaskStatus(out, TServiceTaskStatus{});
    return out;
}

std::string EncodeLogEntriesMessage(const std::vector<TLogEntry>& entries) {
    std::string out = WithCode(PIPE_MSG_LOG_ENTRIES);
    for (const auto& entry : entries) AppendText(out, LogEntryXml(entry));
    // -1 in the place of a length ends the list, so an empty vector sends only the code and this
    // end mark.
    AppendInt32(out, -1);
    return out;
}

std::string EncodeTaskLogChanged(int taskId) {
    std::string out = WithCode(PIPE_MSG_TASK_LOG_CHANGED);
    AppendInt32(out, taskId);
    return out;
}

std::string EncodeTaskHistoryPath(int taskId, const std::wstring& path) {
    std::string out = WithCode(PIPE_MSG_TASK_HISTORY_PATH);
    AppendInt32(out, taskId);
    AppendText(out, path);
    return out;
}

std::wstring LogEntryXml(const TLogEntry& entry) {
    CEncryptedXmlDocument doc;
    doc.NewDocument(L"Log");
    doc.AddChild(L"Time", std::to_wstring(entry.Date));
    doc.AddChild(L"Type", std::to_wstring(entry.LogType));
    doc.AddChild(L"Info", entry.LogInformation);
    doc.AddChild(L"CurrentTaskID", std::to_wstring(entry.CurrentTaskID));
    std::wstring xml;
    doc.GetXml(xml);
    return xml;
}

// Time and Type default to 0 when absent, while Info and CurrentTaskID must be present; an entry
// lacking either is refused.
bool ParseLogEntryXml(const std::wstring& xml, TLogEntry& entry) {
    const auto root = ParseXmlText(xml);
    if (!root || root->Tag != L"Log") return false;
    const XmlElement* time = root->FirstChild(L"Time");
    const XmlElement* type = root->FirstChild(L"Type");
    const XmlElement* info = root->FirstChild(L"Info");
    const XmlElement* task = root->FirstChild(L"CurrentTaskID");
    // An entry without its task cannot be put anywhere.
    if (!task || !info) return false;
    entry.Date = time ? ReadDecimalInt64(time->Text) : 0;
    entry.LogType = type ? ReadDecimalInt32(type->Text) : 0;
    entry.LogInformation = info->Text;
    entry.CurrentTaskID = ReadDecimalInt32(task->Text);
    return true;
}

// A read past the end copies nothing and moves the offset to the end, so every later read on this
// source fails too.
bool BufferByteSource::ReadExact(void* data, std::size_t size) {
    if (size > Remaining()) {
        offset_ = bytes_.size();
        return false;
    }
    std::memcpy(data, bytes_.data() + offset_, size);
    offset_ += size;
    return true;
}

bool ReadInt32(LinkByteSource& source, std::int32_t& value) {
    unsigned char bytes[4];
    if (!source.ReadExact(bytes, sizeof bytes)) return false;
    value = Int32At(bytes);
    return true;
}

// On any failure text keeps its earlier value; the length limit and the two bytes per unit match
// ReadLogEntries.
bool ReadText(LinkByteSource& source, std::wstring& text) {
    std::int32_t length = 0;
    if (!ReadInt32(source, length) || length < 0 || length > kMaxLinkTextUnits) return false;
    std::string bytes(static_cast<std::size_t>(length) * 2, '\0');
    if (!bytes.empty() && !source.ReadExact(bytes.data(), bytes.size())) return false;
    text = Utf16LeToWide(bytes);
    return true;
}

LinkRead ReadServiceCommand(LinkByteSource& source, ServiceCommand& command) {
    // Cleared first so fields of an earlier command do not remain when this one carries fewer.
    command = ServiceCommand();
    std::int32_t code = 0;
    if (!ReadInt32(source, code)) return LinkRead::Broken;
    command.Code = code;
    std::int32_t value = 0;
    switch (code) {
        case PIPE_CMD_START_TASK:
            // Value is read through a 32-bit temporary because the wire field is always four
            // bytes.
            if (!ReadInt32(source, command.TaskId) || !ReadInt32(source, value)) return LinkRead::Broken;
            command.Value = value;
            return LinkRead::Complete;
        // These six commands share one layout: code, then task id.
        case PIPE_CMD_RUN_TASK_NOW:
        case PIPE_CMD_STOP_TASK:
        case PIPE_CMD_DELETE_TASK:
        case PIPE_CMD_RESTORE_TASK:
        case PIPE_CMD_PURGE_TASK:
        case PIPE_CMD_TASK_LOG_RESET:
            return ReadInt32(source, command.TaskId) ? LinkRead::Complete : LinkRead::Broken;
        case PIPE_CMD_CLEAR_TASKS:
        case PIPE_CMD_DISCONNECT:
            return LinkRead::Complete;
        case PIPE_CMD_ADD_TASK:
            return ReadText(source, command.Text) ? LinkRead::Complete : LinkRead::Broken;
        case PIPE_CMD_MODIFY_TASK:
            if (!ReadInt32(source, command.TaskId)) return LinkRead::Broken;
            return ReadText(source, command.Text) ? LinkRead::Complete : LinkRead::Broken;
        case PIPE_CMD_OPTIONS_CHANGED:
            if (!ReadInt32(source, value)) return LinkRead::Broken;
            command.Value = value;
            return LinkRead::Complete;
        // Only the code has been read; command.Code keeps it for the caller.
        default:
            return LinkRead::UnknownCode;
    }
}

LinkRead ReadServiceMessage(LinkByteSource& source, ServiceMessage& message) {
    // Cleared first so an earlier message's lists and text do not remain.
    message = ServiceMessage();
    std::int32_t code = 0;
    if (!ReadInt32(source, code)) return LinkRead::Broken;
    message.Code = code;
    switch (code) {
        case PIPE_MSG_TASK_STATUS:
            // Statuses and Entries fill in place, so on Broken they may still hold the records
            // read before the cut.
            return ReadStatuses(source, message.Statuses);
        case PIPE_MSG_LOG_ENTRIES:
            return ReadLogEntries(source, message.Entries);
        case PIPE_MSG_TASK_LOG_CHANGED:
            return ReadInt32(source, message.TaskId) ? LinkRead::Complete : LinkRead::Broken;
        case PIPE_MSG_TASK_HISTORY_PATH:
            if (!ReadInt32(source, message.TaskId)) return LinkRead::Broken;
            return ReadText(source, message.Text) ? LinkRead::Complete : LinkRead::Broken;
        default:
            return LinkRead::UnknownCode;
    }
}

}  // namespace tw
