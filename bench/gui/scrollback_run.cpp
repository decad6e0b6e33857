// A long scroll-back in the whole client: one world window keeping 100 000
// lines (the profile's "Scrollback"/"Lines"), filled with ordinary MUD text
// (80 columns, colour runs) through a loopback connection; then
//   1. peak and current memory of the client with the store full;
//   2. the window scrolled back a page (the split opens) while text pours
//      in at full speed: MB/s until the last line's trigger answers;
//   3. finding in the full store from the find bar's finder: the newest
//      match, and every match counted.
// A server thread in this process listens on 127.0.0.1 only.
//
// usage: QT_QPA_PLATFORM=offscreen scrollback_run [--lines 100000] [--pour-mb 100] [--no-split]

#include "LoopbackServer.h"

#include "display/CInputEdit.h"
#include "display/CMudView.h"
#include "display/COutputWnd.h"
#include "display/ScrollbackFind.h"
#include "display/ScrollbackSplit.h"
#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace bench;

// Heap bytes the program holds now (freed memory the allocator keeps for
// later is not counted, unlike in the resident size).
double heapInUseMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// `count` lines of 80 columns with a colour change every few words.
std::string mudLines(std::mt19937& rng, int count) {
    static const char* colours[] = {"\x1b[0m", "\x1b[1;31m", "\x1b[32m", "\x1b[1;33m", "\x1b[36m"};
    static const char* words[] = {"orc", "troll", "slash", "MAULS", "gate", "tavern", "ancient",
                                  "moss", "the", "bleeding", "north", "gold", "necromancer"};
    std::string text;
    for (int line = 0; line < count; ++line) {
        int column = 0;
        for (int w = 0;; ++w) {
            const char* word = words[rng() % 13];
            const int length = static_cast<int>(std::strlen(word));
            if (column + length + 1 > 80)
                break;
            if (w % 3 == 0)
                text += colours[rng() % 5];
            text += word;
            text += ' ';
            column += length + 1;
        }
        text.append(static_cast<std::size_t>(80 - column), '.');
        text += "\r\n";
    }
    return text;
}

struct Server {
    int listener = -1;
    int client = -1;
    std::uint16_t port = 0;
    std::atomic<bool> filled{false};
    std::atomic<bool> startPour{false};
    std::atomic<bool> poured{false};
    std::atomic<bool> failed{false};
    std::size_t pourBytes = 0;
    double pourSeconds = 0;

    bool listen() {
        listener = listenLoopback(1, port);
        return listener >= 0;
    }
    void run(int lines, std::size_t pourMb) {
        std::mt19937 rng(7);
        client = acceptClient(listener);
        if (client < 0)
            return fail();
        // In pieces: the server shares the client's process, and a fill made
        // whole at once would count in the client's peak memory.
        for (int sent = 0; sent < lines; sent += 1000)
            if (!sendAll(client, mudLines(rng, std::min(1000, lines - sent))))
                return fail();
        if (!sendAll(client, "fill zzqx done\r\n") ||
            !awaitAnswer(client, "filled\n", std::chrono::seconds(300)))
            return fail();
        filled = true;
        while (!startPour)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string chunk = mudLines(rng, 20000);
        const auto t0 = Clock::now();
        while (pourBytes < pourMb * 1000000) {
            if (!sendAll(client, chunk))
                return fail();
            pourBytes += chunk.size();
        }
        if (!sendAll(client, "pour zzqx done\r\n") ||
            !awaitAnswer(client, "poured\n", std::chrono::seconds(300)))
            return fail();
        pourSeconds = seconds(Clock::now() - t0);
        poured = true;
    }
    void fail() {
        failed = true;
        filled = true;
        poured = true;
    }
    ~Server() {
        if (client >= 0)
            ::close(client);
        if (listener >= 0)
            ::close(listener);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    int lines = 100000;
    std::size_t pourMb = 100;
    bool split = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc)
            lines = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--pour-mb") == 0 && i + 1 < argc)
            pourMb = static_cast<std::size_t>(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--no-split") == 0)
            split = false;
    }

    QTemporaryDir dir;
    QuietUi ui;
    Server server;
    {
        std::ofstream profile(dir.filePath("tarn32.INI").toStdString());
        profile << "[Scrollback]\nLines=" << lines << "\nSplit=" << (split ? 1 : 0) << "\n";
    }
    if (!dir.isValid() || !server.listen() ||
        !writeWorldList(dir.filePath("WorldLis.mud").toStdString(), server.port, 1, ui)) {
        std::fprintf(stderr, "scrollback_run: could not set up the world list or the server\n");
        return 1;
    }
    const double baseMb = statusMb("VmRSS");
    double startedHeap = 0;
    std::thread serverThread([&] { server.run(lines, pourMb); });

    CMudApp::Options o;
    o.arguments = {QStringLiteral("World 1")};
    o.startupDirectory = dir.path().toStdString();
    o.profilePath = dir.filePath("tarn32.INI").toStdString();
    o.ui = &ui;
    CMudApp app(std::move(o));
    if (!app.InitInstance() || !app.frame() || !app.frame()->activeView()) {
        std::fprintf(stderr, "scrollback_run: start-up failed\n");
        server.fail();
        serverThread.join();
        return 1;
    }
    CMudView* view = app.frame()->activeView();
    QCoreApplication::processEvents();
    startedHeap = heapInUseMb();
    const auto fillStart = Clock::now();
    while (!server.filled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double fillSeconds = seconds(Clock::now() - fillStart);
    const int stored = view->output()->buffer().LineCount();
    const double fullHwm = statusMb("VmHWM");
    const double fullRss = statusMb("VmRSS");
    const double fullHeap = heapInUseMb();

    // Read back a page, as Page Up in the input line does.
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(view->input(), &pageUp);
    QCoreApplication::processEvents();
    const bool isSplit = view->split()->IsSplit();
    server.startPour = true;
    while (!server.poured)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    serverThread.join();
    if (server.failed) {
        std::fprintf(stderr, "scrollback_run: the server saw the client fail to answer\n");
        return 1;
    }

    ScrollbackFinder finder;
    FindOptions query;
    query.text = "necromancer";
    finder.SetQuery(query);
    const OutputBuffer& buffer = view->output()->buffer();
    const CharacterSet charset = app.settings().m_characterSet;
    auto t = Clock::now();
    const auto first = finder.FindOlder(buffer, std::nullopt, charset);
    const double firstMs = seconds(Clock::now() - t) * 1000;
    t = Clock::now();
    const int total = finder.CountMatches(buffer, first, charset).total;
    const double countMs = seconds(Clock::now() - t) * 1000;

    std::printf("store: %d lines kept (asked for %d), filled in %.2f s\n", stored, lines,
                fillSeconds);
    std::printf("memory with the store full: peak %.1f MB, now %.1f MB (before start-up %.1f MB)\n",
                fullHwm, fullRss, baseMb);
    std::printf("heap in use: %.1f MB after start-up, %.1f MB with the store full\n", startedHeap,
                fullHeap);
    std::printf("pour while scrolled back (%s): %.0f MB in %.2f s (%.1f MB/s)\n",
                isSplit ? "split open" : "not split",
                static_cast<double>(server.pourBytes) / 1e6, server.pourSeconds,
                static_cast<double>(server.pourBytes) / 1e6 / server.pourSeconds);
    std::printf("find in %d lines: newest match %.1f ms, %d matches counted in %.1f ms\n",
                buffer.LineCount(), firstMs, total, countMs);
    std::printf("peak memory after the pour: %.1f MB\n", statusMb("VmHWM"));
    app.ExitInstance();
    return 0;
}
