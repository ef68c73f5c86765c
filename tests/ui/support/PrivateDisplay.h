// A virtual X display (Xvfb) of one test process: the window tests click and take pictures at
// screen positions, so each process gets a display of its own and the window tests can run side
// by side. The server ends with the process, also when it is killed or crashes.
#pragma once

#include <sys/types.h>

#include <string>

namespace tw::test {

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Starts the server and points DISPLAY at it; on failure returns the reason (empty on success).
    // The screen is 1280x1024 pixels, or what TW_TEST_SCREEN names (1024x768x24, say).
    std::string Start();

private:
    pid_t pid_ = -1;
};

}  // namespace tw::test
