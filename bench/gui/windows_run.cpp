// Whole-client measurements that need the world windows themselves:
//   1. start-up: from creating the application to the first world window
//      shown and to its connection;
//   2. peak memory with ten world windows connected, each scroll-back full
//      of long coloured lines;
//   3. input latency while text pours into the active window at full speed:
//      key presses arrive from another thread at random moments, as the
//      desktop would deliver them, and the time until the input line shows
//      each one is recorded.
// A server thread in this process listens on 127.0.0.1 only.
//
// usage: QT_QPA_PLATFORM=offscreen windows_run [--pour-mb 200]

#include "LoopbackServer.h"

#include "display/CInputEdit.h"
#include "display/CMudView.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;
constexpr int kWindows = 10;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Long coloured MUD lines, several times a scroll-back's worth.
std::string scrollBackText(std::mt19937& rng) {
    static const char* colours[] = {"\x1b[0m", "\x1b[1;31m", "\x1b[32m", "\x1b[1;33m", "\x1b[36m"};
    static const char* words[] = {"orc", "troll", "slash", "MAULS", "gate", "tavern", "ancient",
                                  "moss", "the", "bleeding", "north", "gold"};
    std::string text;
    for (int line = 0; line < 2000; ++line) {
        for (int w = 0; w < 24; ++w) {
            text += colours[rng() % 5];
            text += words[rng() % 12];
            text += ' ';
        }
        text += "\r\n";
    }
    return text;
}

struct Server {
    int listener = -1;
    std::uint16_t port = 0;
    std::vector<int> clients;
    std::atomic<bool> filled{false};
    std::atomic<bool> startPour{false};
    std::atomic<bool> poured{false};
    std::atomic<bool> failed{false};
    std::size_t pourBytes = 0;
    double pourSeconds = 0;

    bool listen() {
        listener = listenLoopback(kWindows, port);
        return listener >= 0;
    }

    void run(std::size_t pourMb) {
        std::mt19937 rng(7);
        for (int i = 0; i < kWindows; ++i) {
            const int fd = acceptClient(listener);
            if (fd < 0)
                return fail();
            clients.push_back(fd);
        }
        // Fill every scroll-back; the trigger's answer says the window got it all.
        for (int fd : clients)
            if (!sendAll(fd, scrollBackText(rng) + "\r\nfill zzqx done\r\n"))
                return fail();
        for (int fd : clients)
            if (!awaitAnswer(fd, "filled\n", std::chrono::seconds(120)))
                return fail();
        filled = true;
        while (!startPour)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The first connection belongs to the active window.
        const std::string chunk = scrollBackText(rng);
        const auto t0 = Clock::now();
        while (pourBytes < pourMb * 1000000) {
            if (!sendAll(clients[0], chunk))
                return fail();
            pourBytes += chunk.size();
        }
        if (!sendAll(clients[0], "\r\npour zzqx done\r\n") ||
            !awaitAnswer(clients[0], "poured\n", std::chrono::seconds(300)))
            return fail();
        pourSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        poured = true;
    }
    void fail() {
        failed = true;
        filled = true;
        poured = true;
    }
    ~Server() {
        for (int fd : clients)
            ::close(fd);
        if (listener >= 0)
            ::close(listener);
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    std::size_t pourMb = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--pour-mb") == 0)
            pourMb = static_cast<std::size_t>(std::atoi(argv[i + 1]));

    QTemporaryDir dir;
    QuietUi ui;
    Server server;
    if (!dir.isValid() || !server.listen() ||
        !writeWorldList(dir.filePath("WorldLis.mud").toStdString(), server.port, kWindows, ui)) {
        std::fprintf(stderr, "windows_run: could not set up the world list or the server\n");
        return 1;
    }
    std::thread serverThread([&] { server.run(pourMb); });

    // 1. Start-up.
    const auto started = Clock::now();
    CMudApp::Options o;
    o.arguments = {QStringLiteral("World 1")};
    o.startupDirectory = dir.path().toStdString();
    o.profilePath = dir.filePath("tarn32.INI").toStdString();
    o.ui = &ui;
    CMudApp app(std::move(o));
    if (!app.InitInstance() || !app.frame() || !app.frame()->activeView()) {
        std::fprintf(stderr, "windows_run: start-up failed\n");
        server.fail();
        serverThread.join();
        return 1;
    }
    CMudView* first = app.frame()->activeView();
    while (!first->isVisible())
        QCoreApplication::processEvents();
    const double shownMs = ms(Clock::now() - started);
    while (first->GetWorldTitle() != "World 1" && ms(Clock::now() - started) < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double connectedMs = ms(Clock::now() - started);

    // 2. Ten windows with full scroll-backs.
    for (int i = 1; i < kWindows; ++i) {
        CMudView* view = app.frame()->NewWorldWindow();
        view->ConnectTo(app.document()->m_worlds[static_cast<std::size_t>(i)].get());
    }
    while (!server.filled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double tenWindowsMb = statusMb("VmHWM");

    // 3. Input latency while the first window takes text at full speed.
    app.frame()->mdiArea()->setActiveSubWindow(app.frame()->mdiArea()->subWindowList().front());
    CInputEdit* input = first->input();
    input->clear();
    std::vector<double> latencies;
    std::mutex posted;
    std::vector<Clock::time_point> postTimes;
    QObject::connect(input, &QLineEdit::textChanged, input, [&] {
        const auto now = Clock::now();
        std::lock_guard lock(posted);
        if (latencies.size() < postTimes.size())
            latencies.push_back(ms(now - postTimes[latencies.size()]));
    });
    // A key event asks for the keyboard device; made here, it belongs to the
    // user-interface thread and not to the typist's.
    QInputDevice::primaryKeyboard();
    std::atomic<bool> typing{true};
    std::thread typist([&] {
        std::mt19937 rng(3);
        while (typing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 30));
            if (!typing)
                break;
            std::lock_guard lock(posted);
            // One key at a time: the next goes once the last one showed.
            if (latencies.size() < postTimes.size())
                continue;
            postTimes.push_back(Clock::now());
            QCoreApplication::postEvent(
                input, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        }
    });
    server.startPour = true;
    while (!server.poured)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    typing = false;
    typist.join();
    serverThread.join();
    const double peakAfterPourMb = statusMb("VmHWM");

    if (server.failed) {
        std::fprintf(stderr, "windows_run: the server saw the client fail to answer\n");
        return 1;
    }
    std::printf("start-up to the first world window shown: %.0f ms (connected: %.0f ms)\n", shownMs,
                connectedMs);
    std::printf("peak memory with %d windows, scroll-backs full: %.1f MB (after the pour: %.1f MB)\n",
                kWindows, tenWindowsMb, peakAfterPourMb);
    std::printf("pour into the active window: %.0f MB in %.2f s (%.1f MB/s)\n",
                static_cast<double>(server.pourBytes) / 1e6, server.pourSeconds,
                static_cast<double>(server.pourBytes) / 1e6 / server.pourSeconds);
    std::printf("input latency during the pour: %zu keys, median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99),
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    app.ExitInstance();
    return 0;
}
