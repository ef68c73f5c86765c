// Whose a backup file is. Each task that backs up keeps an identity of its own in its history
// folder ("owner.id": hexadecimal digits made at random at its first backup), which every file
// and archive its runs write carries in its header (see engine/files/BackupFileHeader.h). Task
// ids repeat between data folders (the user's and the service's), and names change; the
// identity moves with the history and tells the task's files from any other task's.
#pragma once

#include <string>

#include "core/records/TaskRecord.h"

namespace tw {

inline constexpr wchar_t kTaskOwnerFileName[] = L"owner.id";

// The identity kept in the history folder (ends with "/"); empty when there is none or it cannot
// be read.
std::wstring TaskOwnerIn(const std::wstring& historyFolder);
// The identity kept there, made first when there is none. Empty (errno set) when it can be
// neither read nor made.
std::wstring MakeTaskOwner(const std::wstring& historyFolder);
// The identity of the task's history (through its HistoryFilePath); empty when it has none yet.
std::wstring TaskOwnerOf(const TTask& task);
// A new run's identity.
std::wstring NewRunIdentity();

}  // namespace tw
