// A modal window whose end must go through its own cancel: a wait whose worker writes what
// the window's caller reads. Ending its loop from outside would return to the caller while the
// worker still runs; the end of the program asks the window instead, and the window ends
// itself once its worker has stopped or been left to run on with what it owns.
#pragma once

class IOwnCancel {
public:
    virtual ~IOwnCancel() = default;
    // Asked again at every tick of the program's end until the window has ended; only the
    // first call acts.
    virtual void CancelFromOutside() = 0;
};
