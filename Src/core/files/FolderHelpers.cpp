#include "core/files/FolderHelpers.h"

#include "platform/FolderRemoval.h"
#include "platform/Messages.h"
#include "platform/PathText.h"
#include "platform/Wait.h"

namespace {
constexpr unsigned kThreadExitRoundMs = 3000;
}

int DeleteFolderTree(std::wstring_view folder, int /*endsWithSeparator*/) {
    // The flag mattered where the search pattern was glued to the path; a path with or without
    // its trailing "/" names the same folder here.
    return tw::RemoveFolderTree(tw::WideToPath(folder)) ? 1 : 0;
}

int WaitForThreadExit(tw::Waitable* thread) {
    if (!thread) return tw::kWaitFailed;
    return tw::WaitPumping(*thread, kThreadExitRoundMs);
}
