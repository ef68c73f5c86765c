// Deleting a folder tree, and waiting for a worker thread while the waiting thread keeps
// serving the calls other threads send it.
#pragma once

#include <string_view>

namespace tw {
class Waitable;
}

// Deletes every file and folder below `folder`, then the folder; symbolic links are removed,
// never followed. `endsWithSeparator` tells that the path ends with "/" (either form works).
// Returns nonzero when the folder itself was removed; a missing folder gives 0.
int DeleteFolderTree(std::wstring_view folder, int endsWithSeparator);

// Waits for `thread` (a worker's end signal) in rounds of 3000 ms; every arrival of input
// restarts the round, and calls sent to this thread are served meanwhile (posted messages
// stay queued). 0 when the thread ended, 258 after a silent round, -1 when there is nothing
// to wait for. A caller that gets 258 abandons the thread.
int WaitForThreadExit(tw::Waitable* thread);
