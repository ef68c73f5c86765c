// The runners of task types 1, 2, 4 and 5: a dump of the source server executed statement by
// statement on the destination, with no file in between. Type 1 keeps the bounds of its last
// run in the task's backup history and copies incrementally or differentially from the binary
// log; types 2 and 5 copy into one database; type 4 is a full copy under the source names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/records/TaskRecord.h"

class CMySQLEngine;
class CTaskManager;

int RunBackupToServerTask(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);
int RunBackupToDatabaseTask(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);
int RunRestoreFromServerTask(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);
int RunRestoreFromDatabaseTask(std::wstring& errorText, CTaskManager& manager, CTaskListItem& item);

namespace tw {

// The longest database name a MySQL server accepts, in characters.
constexpr std::size_t kMaxDatabaseNameLength = 64;

// The one database that a type-2 or type-5 copy writes into: DestCurDBName, or with
// ToDestinationNewDB the DestNewDBName template with "%DATABASE%" (the first database of the
// selection), "%TASKNAME%", "%HOST%", "%DATE%" and "%TIME%" filled in at `now`, cut to the
// name limit without trailing blanks. Like every name the engine takes, it is the server's
// bytes widened one to one: the typed template in UTF-8, the first database's name as the
// source has it. The engine quotes it wherever it names it.
std::wstring DestinationDatabaseName(CTaskListItem& item, std::int64_t now);

// Why the first run of a copy task (type 1, 2, 4 or 5), which dumps whole, would refuse to
// touch its destination, as the run's error line says it; nothing when it would go on (and for
// the other types). The run's own check, for a task that does not run yet: the engines are
// connected to the task's source and destination servers.
std::optional<std::wstring> NewCopyTaskRefusal(const TTask& task, CMySQLEngine& source, CMySQLEngine& destination);

}  // namespace tw
