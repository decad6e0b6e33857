#pragma once

// What the whole-client benchmarks share: a user interface that only
// reports, the process's memory figures, a loopback listener and the world
// list whose triggers answer "filled" and "poured" when the server's marker
// lines arrive.

#include "base/UserInterface.h"
#include "model/Trigger.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

class QuietUi : public UserInterface {
public:
    void message(std::string_view text) override {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
    bool askOkCancel(std::string_view) override { return true; }
    void playSound(const std::string&) override {}
    void beep() override {}
    void showHelp(int) override {}
};

// A field of /proc/self/status ("VmHWM", "VmRSS") in MB.
inline double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

inline bool sendAll(int fd, const std::string& data) {
    for (std::size_t at = 0; at < data.size();) {
        const ssize_t n = ::send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits (bounded) until `what` has come from the client.
inline bool awaitAnswer(int fd, const std::string& what, std::chrono::seconds limit) {
    std::string got;
    const auto end = Clock::now() + limit;
    char buf[4096];
    timeval tv{0, 100000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    while (Clock::now() < end) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
            if (got.find(what) != std::string::npos)
                return true;
        } else if (n == 0) {
            return false;
        }
    }
    return false;
}

// A listening socket on a free port of 127.0.0.1 (-1 on failure).
inline int listenLoopback(int backlog, std::uint16_t& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0)
        return -1;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener, backlog) != 0) {
        ::close(listener);
        return -1;
    }
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return listener;
}

// The next client, waited for up to a minute (-1 when none came).
inline int acceptClient(int listener) {
    timeval tv{60, 0};
    ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

// `worlds` worlds "World 1".. on the port, with the marker triggers.
inline bool writeWorldList(const std::string& path, std::uint16_t port, int worlds,
                           QuietUi& ui) {
    CMudDoc::Environment env;
    env.ui = &ui;
    CMudDoc doc(env);
    doc.OnNewDocument();
    for (int i = 1; i <= worlds; ++i) {
        auto w = std::make_shared<CWorld>();
        w->m_name = "World " + std::to_string(i);
        w->m_host = "127.0.0.1";
        w->m_port = port;
        doc.AddWorld(w);
    }
    CTriggerArray* triggers = doc.FindTriggerSet("Default");
    triggers->Add(std::make_unique<CTrigger>("fill zzqx done", "filled"));
    triggers->Add(std::make_unique<CTrigger>("pour zzqx done", "poured"));
    return doc.OnSaveDocument(path);
}

} // namespace bench
