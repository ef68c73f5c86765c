/*
 * Parses UI texts that use a literal backslash followed by n as a field separator, maps service
 * state codes to display text, decides the frame's own command states, scans the task table for
 * running or waiting tasks, and picks the questions for close and session end. TextFields feeds
 * both SplitCommandText and ParseStatusLink. FrameCommandRule runs after the view's rule on the
 * same TCommandUiState. The task scans hold the task table lock while they read.
 */
#include "ui/main/frame/FrameRules.h"

#include <array>
#include <vector>

#include "core/program/TaskTable.h"
#include "core/text/TextHelpers.h"

namespace tw::frame {

namespace {

// The fields of a UI text, split at the two characters backslash and n.
std::vector<std::wstring> TextFields(const std::wstring& text) {
    // The result is never empty. A text without the marker gives one field, an empty text gives
    // one empty field, and a trailing marker gives a trailing empty field. For example, Save,
    // marker, Writes, marker, S gives three fields: Save, Writes and S.
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(L"\\n", start);
        fields.push_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos) return fields;
        // Jumps past both characters of the marker, so the next search starts on the following
        // field.
        start = at + 2;
    }
}

// A missing field reads as empty, so a text with fewer than three fields still fills every member.
std::wstring Field(const std::vector<std::wstring>& fields, std::size_t n) {
    return n < fields.size() ? fields[n] : std::wstring();
}

bool IsWebAddress(const std::wstring& target) {
    std::wstring lower;
    for (const wchar_t c : target) lower += static_cast<wchar_t>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    return lower.starts_with(L"http://") || lower.starts_with(L"https://");
}

bool AnyTaskInState(bool waitingCounts) {
    // The lock stays held for the whole loop, so no state changes while it is read, and it is
    // released on either return.
    const auto table = tw::LockTaskTable();
    for (const CTaskListItem& item : g_TaskList) {
        const int state = item.State;
        // State 2 always counts, and state 0 counts only when waitingCounts is true.
        if (state == 2 || (waitingCounts && state == 0)) return true;
    }
    return false;
}

}  // namespace

TCommandText SplitCommandText(const std::wstring& text) {
    const auto fields = TextFields(text);
    return {Field(fields, 0), Field(fields, 1), Field(fields, 2)};
}

TStatusLink ParseStatusLink(const std::wstring& text) {
    const auto fields = TextFields(text);
    TStatusLink link{Field(fields, 0), Field(fields, 1), Field(fields, 2)};
    // Text and description are kept even when the target is dropped.
    if (!IsWebAddress(link.Target)) link.Target.clear();
    return link;
}

std::wstring ServiceStateText(int state) {
    switch (state) {
        case 1:
            return L"Stopped";
        case 2:
            return L"Starting...";
        case 3:
            return L"Stopping...";
        case 4:
            return L"Running";
        case 5:
            return L"Continuing...";
        case 6:
            return L"Pausing...";
        case 7:
            return L"Paused";
        case -2:
            return L"No rights";
        case -1:
            return L"Not installed";
        default:
            return L"Unknown";
    }
}

// Sets only the one member it owns for each listed id and leaves the view's other settings alone.
// For example, ServiceState 7 (Paused) disables both start and stop.
bool FrameCommandRule(int id, const TFrameFacts& facts, TCommandUiState& state) {
    switch (id) {
        case 40181:
            state.Checked = facts.ErrorReportsShown;
            return true;
        case 40182:
            state.Checked = facts.TaskLogsShown;
            return true;
        // The service category shows the service's state, and starts a stopped service and
        // stops a running one.
        case 40142:
            // Disabled whatever the facts are.
            state.Enabled = false;
            return true;
        case 40151:
            state.Enabled = facts.ServiceState == 1;
            return true;
        case 40152:
            state.Enabled = facts.ServiceState == 4;
            return true;
        default:
            return false;
    }
}

bool AnyTaskRunning() { return AnyTaskInState(false); }
bool AnyTaskRunningOrWaiting() { return AnyTaskInState(true); }

// Both conditions are needed: active tasks that are not run locally still get the plain question.
const wchar_t* CloseQuestion(bool runsTasksLocally, bool anyActive) {
    return runsTasksLocally && anyActive ? kQuitAndStop : kQuit;
}

// Only an option value of exactly 1 can ask; any other value lets the session end silently.
const wchar_t* SessionEndQuestion(int shutdownWithRunning, bool anyRunning) {
    return shutdownWithRunning == 1 && anyRunning ? kSessionEndQuestion : nullptr;
}

}  // namespace tw::frame
