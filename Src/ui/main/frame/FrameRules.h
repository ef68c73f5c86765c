// The main window's own rules, apart from its widgets: the texts of its ribbon elements, its
// status-bar link, its questions at close and at session end, and the states of the commands
// it answers for itself.
#pragma once

#include <string>

#include "ui/main/frame/MainView.h"

namespace tw::frame {

// A ribbon, menu or tray text: caption (also the tooltip), description and key tip, the
// fields of the UI text split at the two characters backslash and n.
struct TCommandText {
    std::wstring Caption;
    std::wstring Description;
    std::wstring KeyTip;
};
TCommandText SplitCommandText(const std::wstring& text);

// The status bar's link: text, target and description (the lines of its UI text). A target
// that is not an http or https address is dropped, so the link opens nothing else.
struct TStatusLink {
    std::wstring Text;
    std::wstring Target;
    std::wstring Description;
};
TStatusLink ParseStatusLink(const std::wstring& text);

// The text the service category shows for a service state.
std::wstring ServiceStateText(int state);

// What the frame decides about a command after the view: the bars' check boxes follow the
// bars, the service's start and stop the service's state (its text is for display only).
// False for an id the frame leaves alone.
struct TFrameFacts {
    bool ErrorReportsShown = false;
    bool TaskLogsShown = false;
    int ServiceState = 1;  // as ServiceStateText takes it
};
bool FrameCommandRule(int id, const TFrameFacts& facts, TCommandUiState& state);

// Whether any task of the task table is running (State 2), or running or waiting (0 or 2).
bool AnyTaskRunning();
bool AnyTaskRunningOrWaiting();

// The question the close asks: with tasks of this process still active it offers to stop them.
inline constexpr wchar_t kQuitAndStop[] = L"Quit the application and stop all tasks?";
inline constexpr wchar_t kQuit[] = L"Quit the application?";
const wchar_t* CloseQuestion(bool runsTasksLocally, bool anyActive);

// The session end asks only when the options want it and a task is running; nullptr when it
// does not ask.
inline constexpr wchar_t kSessionEndQuestion[] =
    L"You can't shut down/log off/suspend when some tasks are running.\n\nDo you want to stop all of the tasks and "
    L"shut down/log off/suspend immediately?";
const wchar_t* SessionEndQuestion(int shutdownWithRunning, bool anyRunning);

}  // namespace tw::frame
