// The service program: owns and runs the tasks without a window, so that scheduled backups
// go on without a desktop session. While the user's program owns the tasks it asks for them
// and waits; then it serves that program over the link until it is told to stop.
#include <signal.h>
#include <sys/signalfd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "core/program/LogQueue.h"
#include "core/program/TaskTable.h"
#include "execution/link/ServiceChannels.h"
#include "execution/manager/TaskManager.h"
#include "platform/LockFile.h"
#include "platform/UniqueFd.h"
#include "service/LinkServer.h"
#include "service/ServiceTaskHost.h"
#include "service/ServiceTasks.h"

namespace {

// How often the role is tried while the program holds it.
constexpr int kRoleRetryMs = 250;
// Commands that arrive before the tasks are ours wait; a client that sends more is dropped.
constexpr std::size_t kMaxPendingCommands = 10000;

// SIGTERM and SIGINT arrive as readable input, so that the main loop ends cleanly.
tw::UniqueFd BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) return {};
    ::signal(SIGPIPE, SIG_IGN);
    return tw::UniqueFd(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
}

class CService {
public:
    int Run();

private:
    void TryTakeRole();
    // Reads what the client sent and runs every command that is complete; a command that
    // is not waits for its rest while the loop serves everything else.
    void ServeClientCommands();
    // How long the loop may wait: the role's retry and the deadline of a command begun.
    int WaitLimitMs() const;

    CServiceLinkServer link_;
    CServiceTaskHost host_{link_};
    bool owns_ = false;
    bool askedProgram_ = false;
    std::deque<tw::ServiceCommand> pending_;
};

void CService::TryTakeRole() {
    g_TaskManager.Start(&host_, 0);
    if (!g_TaskManager.RunsTasksLocally()) {
        if (!askedProgram_) {
            // The program gives the role up when it learns that the service has started.
            tw::ReleaseNamedSignal(tw::LinkPath(tw::kRoleServiceStart));
            askedProgram_ = true;
        }
        return;
    }
    owns_ = true;
    const int loaded = LoadServiceTasks();
    const std::wstring dataFolder = g_DataFolder;
    std::fprintf(stderr, "tarnwell-service: running %d task(s) from %ls\n", loaded, dataFolder.c_str());
    g_TaskManager.StartAutomaticTasks();
    for (; !pending_.empty(); pending_.pop_front()) ExecuteServiceCommand(pending_.front());
    SignalTaskStatusChanged();
}

void CService::ServeClientCommands() {
    if (!link_.Receive()) return;
    tw::ServiceCommand command;
    while (link_.NextCommand(command)) {
        if (command.Code == PIPE_CMD_DISCONNECT) {
            link_.DropClient();
        } else if (owns_) {
            ExecuteServiceCommand(command);
        } else if (pending_.size() < kMaxPendingCommands) {
            pending_.push_back(std::move(command));
        } else {
            link_.DropClient();
        }
    }
}

int CService::WaitLimitMs() const {
    const int roleRetry = owns_ ? -1 : kRoleRetryMs;
    const int command = link_.MillisToDeadline();
    if (command < 0) return roleRetry;
    return roleRetry < 0 ? command : std::min(roleRetry, command);
}

int CService::Run() {
    const tw::UniqueFd stopSignals = BlockStopSignals();
    if (!stopSignals) return 1;
    if (!ChooseServiceDataFolder()) return 1;
    tw::LockFile instance;
    const auto instanceFile = tw::LinkPath(tw::kRoleServiceInstance);
    if (instanceFile.empty() || !instance.TryLock(instanceFile)) {
        std::fprintf(stderr, "tarnwell-service: another service is running, or the runtime folder is not private\n");
        return 1;
    }
    // The objects of the link exist before the role is asked for: the program connects as
    // soon as it has given the role up.
    if (!link_.Open()) {
        std::fprintf(stderr, "tarnwell-service: the link objects cannot be created\n");
        return 1;
    }
    InitTaskTable();
    g_TaskManager.SetIsService(1);
    const auto onClient = [this] { host_.OnClientConnected(); };
    for (;;) {
        if (!owns_) TryTakeRole();
        const int ready = tw::WaitReadable(
            {stopSignals.get(), link_.ListenInFd(), link_.ListenOutFd(), link_.ClientInFd(), link_.ServiceInFd()},
            WaitLimitMs());
        if (ready == 0) break;
        if (ready == 1) link_.AcceptIn(onClient);
        if (ready == 2) link_.AcceptOut(onClient);
        if (ready == 3) ServeClientCommands();
        if (ready == 4) link_.TakeServiceInSignals();
        link_.DropLateClient();
    }
    std::fprintf(stderr, "tarnwell-service: stopping\n");
    g_TaskManager.StopAllTasks();
    // Gives the role up, then signals "servicestop", so the program can take the tasks back.
    g_TaskManager.Stop(1);
    link_.Close();
    return 0;
}

constexpr char kUsage[] =
    "usage: tarnwell-service [--help]\n"
    "Owns and runs the scheduled tasks of the current user without a window, until SIGTERM or\n"
    "SIGINT. It takes no other arguments; install it with scripts/install-user-service and\n"
    "control it with `systemctl --user start|stop|status tarnwell-service`.\n";

}  // namespace

int main(int argc, char** argv) {
    // Anything on the command line is a question or a mistake: neither may start the service,
    // which would take the tasks away from a running program.
    if (argc > 1) {
        const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        if (!help) std::fprintf(stderr, "tarnwell-service: unknown argument '%s'\n", argv[1]);
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    CService service;
    return service.Run();
}
