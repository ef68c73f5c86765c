// The backup files whose history entries were removed and that are still to be deleted. The
// list lies beside the task's history (<history folder>/expired.index, root "ExpiredFiles",
// one "File" element per path). It is written before the entries go, so that a run killed
// between removing the entries and deleting their files leaves those files named here, and
// the next run of the task deletes them.
#pragma once

#include <string>
#include <vector>

namespace tw {

constexpr wchar_t kExpiredFilesName[] = L"expired.index";

// The list that belongs to a history file (the same folder).
std::wstring ExpiredFilesPathOf(const std::wstring& historyPath);

// The files listed; empty when there is no list or it cannot be read.
std::vector<std::wstring> ReadExpiredFiles(const std::wstring& historyPath);

// Makes `files` the whole list (an empty one removes the list). 0, or -1.
int WriteExpiredFiles(const std::wstring& historyPath, const std::vector<std::wstring>& files);

// Takes `files` off the list; the list goes when nothing is left on it. 0, or -1.
int ForgetExpiredFiles(const std::wstring& historyPath, const std::vector<std::wstring>& files);

}  // namespace tw
