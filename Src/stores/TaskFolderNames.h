// Names of a task's log and history folders, derived from the task id alone so that they
// stay valid whatever the task is called and never change while the task exists.
#pragma once

#include <string>

// Base64 of the UTF-16LE bytes of id + tag + id. For a decimal id and the tag "TWS-Task"
// the result holds letters, digits and "=" only.
void EncodeTaskFolderName(const std::wstring& tag, const std::wstring& id, std::wstring& name);

// Base64 of the UTF-16LE bytes of one text.
void EncodeText(const std::wstring& text, std::wstring& out);

namespace tw {

// The tag every task folder name carries.
inline constexpr wchar_t kTaskFolderTag[] = L"TWS-Task";

// EncodeTaskFolderName(kTaskFolderTag, the id in decimal).
std::wstring TaskFolderNameForId(int taskId);

}  // namespace tw
