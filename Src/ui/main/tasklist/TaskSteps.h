// Work over many tasks off the window's thread: one step per task on a worker while the window
// stays live. When the work takes more than a moment a progress window tells how far it got, and
// its Cancel (or Escape) stops the work between two tasks. A step never calls a window; it may
// call the task manager, whose waits for a task thread are served by the window's loop as ever.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <functional>

class wxWindow;

namespace tw::ui {

// How long the work may take before its progress window shows.
inline constexpr std::chrono::milliseconds kTaskStepsMoment{400};

// Runs step(0) ... step(count - 1) in that order on a worker, then finish(the number of steps
// done), also after a cancel; `doing` names the work in the progress window ("Removing the
// tasks"). Returns once the worker has ended, with the number of steps done: all of them unless
// the user cancelled. The window's queued calls (task states, logs) are served meanwhile; its
// input waits.
int RunTaskSteps(wxWindow* parent, const wxString& doing, int count, const std::function<void(int)>& step,
                 const std::function<void(int)>& finish = {}, std::chrono::milliseconds moment = kTaskStepsMoment);

}  // namespace tw::ui
