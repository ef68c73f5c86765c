// One program window per user: the first start holds a lock in the runtime folder and listens
// on a socket of the link folder; a later start asks it, through that socket, to bring its
// window to the front, and ends. The lock holder always answers, even during its splash, so a
// second full program never runs on the same data files.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>

#include "execution/link/ServiceChannels.h"
#include "platform/LockFile.h"
#include "platform/WorkerThread.h"

class CSingleInstance {
public:
    enum class Role {
        First,   // this process runs the program
        Second,  // another one does and was asked to restore its window
        Alone,   // no private runtime folder: the program runs without the check
    };

    // How long a second start tries to reach the first before it ends anyway.
    static constexpr int kRestoreWaitMs = 1500;

    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock. The first start listens at once and runs `onRestore` on the listener's
    // thread for each restore request; a later one sends the request.
    Role Start(std::function<void()> onRestore);

    // Ends the listener (at exit, before the application goes); the lock stays until the
    // object goes, so a start meanwhile still ends.
    void StopListening();

    static std::filesystem::path LockPath();
    static std::filesystem::path SocketPath();
    // Sends the restore code and waits for the answer; false when nobody answered in time.
    static bool SendRestore(int timeoutMs);

private:
    void Listen();
    // Restores the window for a peer that sent the restore code, and answers it.
    void Serve(int fd) const;

    tw::LockFile lock_;
    tw::LinkListener listener_;
    tw::WakeEvent stop_;
    std::function<void()> onRestore_;
    tw::WorkerThread listenerThread_;
};
