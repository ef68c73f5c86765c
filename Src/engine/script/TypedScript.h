// The statements of a script that a person typed or pasted into a task: split as the stock
// client splits a script, each to be sent alone, a last one without its delimiter included.
// Typed text runs as UTF-8, so it is split as UTF-8 and every character survives.
#pragma once

#include <string>
#include <vector>

#include "engine/script/ScriptScanner.h"

namespace tw {

// `quoting` is the session's where the script is about to run; a script split before it runs
// (when a task is saved) is read with backslash escapes and plain double quotes.
std::vector<std::wstring> SplitTypedScript(const std::wstring& script, const ScriptQuoting& quoting = {});

}  // namespace tw
