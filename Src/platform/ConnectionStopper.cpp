/*
 * One mutex guards the socket and the stop flag, so Stop on one thread and Attach or Detach on
 * another never interleave; a stop before Attach is applied there, and lasts until Rearm.
 */
#include "platform/ConnectionStopper.h"

#include <sys/socket.h>

namespace tw {

void ConnectionStopper::Attach(int socket) {
    const std::lock_guard lock(mutex_);
    socket_ = socket;
    if (stopped_) ShutDownLocked();
}

void ConnectionStopper::Detach() {
    const std::lock_guard lock(mutex_);
    socket_ = -1;
}

void ConnectionStopper::Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    ShutDownLocked();
}

bool ConnectionStopper::Stopped() const {
    const std::lock_guard lock(mutex_);
    return stopped_;
}

void ConnectionStopper::Rearm() {
    const std::lock_guard lock(mutex_);
    stopped_ = false;
}

void ConnectionStopper::ShutDownLocked() {
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

}  // namespace tw
