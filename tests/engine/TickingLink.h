// A link of one connection between a client and a server on the loopback address. Once slowed,
// whatever the client sends reaches the server only in a later second of the clock than the
// server's last answer: two statements the client sends one after the other never start in the
// same second, as they may not on a loaded machine, and the tick between them is certain.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/UniqueFd.h"

namespace tw::test {

class TickingLink {
public:
    explicit TickingLink(unsigned serverPort)
        : serverPort_(serverPort),
          listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          stop_(::eventfd(0, EFD_CLOEXEC)) {
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_.get(), 1) == 0 &&
            ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TickingLink() {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stop_.get(), &one, sizeof one);
        thread_.join();
    }
    TickingLink(const TickingLink&) = delete;
    TickingLink& operator=(const TickingLink&) = delete;

    // The port a client connects to; 0 when the link could not listen.
    unsigned port() const { return port_; }
    void Slow() { slow_ = true; }

private:
    static sockaddr_in Loopback(unsigned port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }

    // Waits for `fd` to be readable; false when the link is told to stop first.
    bool Readable(int fd) const {
        pollfd waits[2] = {{fd, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        while (::poll(waits, 2, -1) < 0) {
        }
        return (waits[1].revents & POLLIN) == 0;
    }

    static bool SendAll(int fd, const char* data, ssize_t size) {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    // Returns once the clock's second is past `second`.
    static void PassSecond(std::time_t second) {
        while (std::time(nullptr) <= second)
            std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(second + 1));
    }

    void Run() {
        if (port_ == 0 || !Readable(listener_.get())) return;
        const UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        const UniqueFd server(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in address = Loopback(serverPort_);
        if (!client || !server ||
            ::connect(server.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return;
        std::time_t lastAnswer = std::time(nullptr);
        char buffer[65536];
        for (;;) {
            pollfd waits[3] = {{client.get(), POLLIN, 0}, {server.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
            if (::poll(waits, 3, -1) < 0) continue;
            if (waits[2].revents & POLLIN) return;
            if (waits[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(server.get(), buffer, sizeof buffer, 0);
                if (got <= 0 || !SendAll(client.get(), buffer, got)) return;
                lastAnswer = std::time(nullptr);
            }
            if (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(client.get(), buffer, sizeof buffer, 0);
                if (got <= 0) return;
                if (slow_) PassSecond(lastAnswer);
                if (!SendAll(server.get(), buffer, got)) return;
            }
        }
    }

    unsigned serverPort_;
    unsigned port_ = 0;
    UniqueFd listener_;
    UniqueFd stop_;
    std::atomic<bool> slow_{false};
    std::thread thread_;
};

}  // namespace tw::test
