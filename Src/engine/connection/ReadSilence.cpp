/*
 * A poll-based socket wait that the client library calls. When a read or a write waits out its
 * whole time-out, the wait records that time in seconds for the calling thread, and the other
 * functions report it. The state is thread_local, so each engine thread sees only its own
 * time-outs. ForgetReadSilence clears both values, and ReadSilenceText prefers a silent read over
 * a stalled write.
 */
#include "engine/connection/ReadSilence.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/TextCodec.h"

namespace tw {

namespace {

thread_local unsigned g_silentSeconds = 0;   // a read waited this long for the server's answer
thread_local unsigned g_stalledSeconds = 0;  // a write waited this long for the server to take it

}  // namespace

int WaitForConnectionSocket(my_socket socket, my_bool isRead, int timeout) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a retry after EINTR waits only for the time still left, not
    // for the full time-out again.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout < 0 ? 0 : timeout);
    for (;;) {
        int wait = -1;
        if (timeout >= 0) {
            // Rounded up, so 0.4 ms left polls for 1 ms rather than 0 ms, which would return at
            // once.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd ready{static_cast<int>(socket), static_cast<short>(isRead ? POLLIN : POLLOUT), 0};
        const int result = ::poll(&ready, 1, wait);
        // A signal interrupted the poll: poll again with what remains.
        if (result < 0 && errno == EINTR) continue;
        if (result == 0) {
            (isRead ? g_silentSeconds : g_stalledSeconds) = static_cast<unsigned>((timeout + 999) / 1000);
            errno = ETIMEDOUT;
        }
        return result;
    }
}

void ForgetReadSilence() { g_silentSeconds = g_stalledSeconds = 0; }

// When both are set, the read's silence wins.
unsigned ReadSilenceSeconds() { return g_silentSeconds != 0 ? g_silentSeconds : g_stalledSeconds; }

std::wstring ReadSilenceText() {
    if (g_silentSeconds != 0)
        return L"The server sent nothing for " + std::to_wstring(g_silentSeconds) +
               L" seconds, so the run stopped waiting for it.";
    if (g_stalledSeconds != 0)
        return L"Writing to the server failed: " + Utf8ToWide(std::generic_category().message(ETIMEDOUT)) +
               L". It took nothing of what was sent to it for " + std::to_wstring(g_stalledSeconds) +
               L" seconds, so the run stopped waiting for it.";
    return {};
}

}  // namespace tw
