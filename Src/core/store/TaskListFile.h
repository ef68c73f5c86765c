// The task element of the task-list file (and of the service payload "Task"): the nine
// sections of a task record and the two operations that write and read them.
#pragma once

#include <string>

#include "core/records/TaskRecord.h"
#include "core/xml/EncryptedXmlDocument.h"

// Writes the task into the element the cursor stands on (entered by the caller). Returns 0;
// the cursor ends on the root.
int WriteTask(const TTask& task, CEncryptedXmlDocument& doc);
// Reads the task from the element the cursor stands on into the record (default-constructed
// by the caller): what the element lacks keeps the record's value. Returns 0; the cursor
// ends on the root.
int ReadTask(CEncryptedXmlDocument& doc, TTask& task);
// Rewrites the element the cursor stands on in place from the task: present values keep
// their place, missing ones are appended, the lists are rebuilt last in their parents.
// elementPath leads from the root to that element by first children ("Task5"). Returns 0;
// the cursor ends on the root.
int UpdateTaskElement(const TTask& task, CEncryptedXmlDocument& doc, const std::wstring& elementPath);

namespace tw {
// The unencrypted "Task" document text that hands a task to the service program.
std::wstring TaskPayloadXml(const TTask& task);

// Whether the task's stored numbers that decide which backup files are deleted can be used: a
// count of backup chains to keep below 1 would delete every chain, the new one included. The
// task editor never stores one; a list edited by hand or damaged can.
bool TaskNumbersAccepted(const TTask& task);
// A loaded task keeps its other settings, and a refused number is replaced by the one a new
// task has. True when one was replaced.
bool ReplaceRefusedNumbers(TTask& task);
}  // namespace tw
