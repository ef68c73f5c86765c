// The bytes that pass between this program and the service program: the commands this program
// writes to the service and the messages the service writes back. Every integer is 32-bit
// little-endian; a text is its length in UTF-16 code units followed by that many UTF-16LE
// code units, without terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records/OptionsRecords.h"

// Commands (this program to the service).
constexpr int PIPE_CMD_START_TASK = 1;
constexpr int PIPE_CMD_RUN_TASK_NOW = 2;
constexpr int PIPE_CMD_STOP_TASK = 3;
constexpr int PIPE_CMD_DELETE_TASK = 4;
constexpr int PIPE_CMD_RESTORE_TASK = 5;
constexpr int PIPE_CMD_PURGE_TASK = 6;
constexpr int PIPE_CMD_CLEAR_TASKS = 7;
constexpr int PIPE_CMD_ADD_TASK = 8;
constexpr int PIPE_CMD_MODIFY_TASK = 9;
constexpr int PIPE_CMD_OPTIONS_CHANGED = 10;
constexpr int PIPE_CMD_TASK_LOG_RESET = 11;
constexpr int PIPE_CMD_DISCONNECT = -1;

// Messages (the service to this program).
constexpr int PIPE_MSG_TASK_STATUS = 1;
constexpr int PIPE_MSG_LOG_ENTRIES = 2;
constexpr int PIPE_MSG_TASK_LOG_CHANGED = 3;
constexpr int PIPE_MSG_TASK_HISTORY_PATH = 4;

// One task's state on the wire (40 bytes); TaskID -1 ends a status message.
struct TServiceTaskStatus {
    int TaskID = -1;
    std::int64_t NextRunTime = 0;
    std::int64_t LastRunTime = 0;
    int State = 0;
    int Progress = 0;
    int StepCount = 0;
    // In the record's last four bytes, which peers that do not know it leave 0.
    int LastRunFailed = 0;
    // In the four bytes after the id, which older peers write as 0 and never read.
    int LastRunStopped = 0;

    bool operator==(const TServiceTaskStatus&) const = default;
};

namespace tw {

constexpr std::size_t kServiceTaskStatusSize = 40;
// Bounds on what one message may make this side allocate: a broken or hostile peer cannot
// make it grow without limit.
constexpr std::int32_t kMaxLinkTextUnits = 16 * 1024 * 1024;
constexpr std::size_t kMaxStatusRecords = 1'000'000;
constexpr std::size_t kMaxLogEntriesPerMessage = 1'000'000;

// Building blocks of the wire format.
void AppendInt32(std::string& out, std::int32_t value);
void AppendText(std::string& out, const std::wstring& text);
void AppendTaskStatus(std::string& out, const TServiceTaskStatus& status);

// Commands, whole.
std::string EncodeStartTask(int taskId, int runOnce);
// The commands that carry one task id (run now, stop, delete, restore, purge, log reset).
std::string EncodeTaskIdCommand(int code, int taskId);
std::string EncodeClearTasks();
std::string EncodeAddTask(const std::wstring& taskXml);
std::string EncodeModifyTask(int taskId, const std::wstring& taskXml);
std::string EncodeOptionsChanged(int workForUser);
std::string EncodeDisconnect();

// Messages, whole. The status message gets its closing record here.
std::string EncodeTaskStatusMessage(const std::vector<TServiceTaskStatus>& statuses);
std::string EncodeLogEntriesMessage(const std::vector<TLogEntry>& entries);
std::string EncodeTaskLogChanged(int taskId);
std::string EncodeTaskHistoryPath(int taskId, const std::wstring& path);

// The text of one log entry on the wire: the element "Log" with Time, Type, Info and
// CurrentTaskID.
std::wstring LogEntryXml(const TLogEntry& entry);
// false when the text is not such an element (the entry is then skipped).
bool ParseLogEntryXml(const std::wstring& xml, TLogEntry& entry);

// Where the readers take their bytes from: a socket, or a buffer in the tests.
class LinkByteSource {
public:
    LinkByteSource() = default;
    virtual ~LinkByteSource() = default;
    LinkByteSource(const LinkByteSource&) = delete;
    LinkByteSource& operator=(const LinkByteSource&) = delete;
    // Exactly `size` bytes, or false when the stream ended or broke first.
    virtual bool ReadExact(void* data, std::size_t size) = 0;
};

class BufferByteSource : public LinkByteSource {
public:
    explicit BufferByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
    bool ReadExact(void* data, std::size_t size) override;
    std::size_t Remaining() const { return bytes_.size() - offset_; }

private:
    std::string bytes_;
    std::size_t offset_ = 0;
};

bool ReadInt32(LinkByteSource& source, std::int32_t& value);
// A text; false when the stream broke or the length is negative or beyond kMaxLinkTextUnits.
bool ReadText(LinkByteSource& source, std::wstring& text);

// How a read ended: a whole command or message; a code this side does not know (nothing more
// was read); or a stream that broke and cannot be followed any further.
enum class LinkRead { Complete, UnknownCode, Broken };

struct ServiceCommand {
    int Code = 0;
    int TaskId = -1;
    int Value = 0;  // the run-once flag, or WorkForUser
    std::wstring Text;
};
LinkRead ReadServiceCommand(LinkByteSource& source, ServiceCommand& command);

struct ServiceMessage {
    int Code = 0;
    std::vector<TServiceTaskStatus> Statuses;  // without the closing record
    std::vector<TLogEntry> Entries;            // the entries whose text parsed
    int TaskId = -1;
    std::wstring Text;
};
// A status message is read up to its closing record whatever the number of records.
LinkRead ReadServiceMessage(LinkByteSource& source, ServiceMessage& message);

}  // namespace tw
