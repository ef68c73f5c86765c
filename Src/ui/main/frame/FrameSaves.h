// The saves of the main window's close, which the session end makes too: the task list, the
// saved connections and the error reports each through the scratch folder, then the options
// in place. Each failure is reported on its own and the others still run.
#pragma once

#include <functional>

namespace tw::frame {

inline constexpr wchar_t kTaskListSaveFailed[] = L"Failed to save the task list file!";
inline constexpr wchar_t kConnectionsSaveFailed[] = L"Failed to save the connections file!";
inline constexpr wchar_t kErrorReportsSaveFailed[] = L"Failed to save the error reports file!";
inline constexpr wchar_t kOptionsSaveFailed[] = L"Failed to save the system options file!";

using TReportFailure = std::function<void(const wchar_t* message)>;

void SaveFilesAtClose(const TReportFailure& report);
// The options file of the data folder; false (and reported) on failure.
bool SaveOptionsReporting(const TReportFailure& report);

}  // namespace tw::frame
