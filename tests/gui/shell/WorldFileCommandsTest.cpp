/*
 * Drives RunLoggingCommand and RunPasteFileCommand directly, with a bare QWidget as parent, a
 * FakeUserInterface that records messages and notices, and WorldFileDialogs whose two file
 * choosers both return whatever `chosen` holds. Each test sets `chosen` before running a command,
 * and an empty `chosen` plays a cancelled chooser. A modal dialog that a command opens is answered
 * by a timer queued before the blocking call.
 */
#include "WidgetTest.h"
#include "shell/WorldFileCommands.h"
#include "../core/FakeUserInterface.h"
#include "DialogTestHelpers.h"
#include "shell/FileExistsDlg.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The Logging and Paste File commands with real files, the real "File
// already exists" dialog and stand-ins only for the file choosers.
class WorldFileCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    FakeUserInterface ui;
    QWidget window;
    WorldFileDialogs dialogs;
    QString chosen;

    QString path(const char* name) const { return dir->filePath(name); }
    static QByteArray read(const QString& p) {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static void write(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Presses a button of the "File already exists" dialog once it is up.
    void pressInExistsDialog(const QString& button) {
        // A zero-delay timer fires only once the modal dialog's own event loop runs, because the
        // command blocks until the dialog closes; it must therefore be queued before the command
        // is called. The dialog must also carry a non-empty file name.
        QTimer::singleShot(0, this, [button] {
            auto* dlg = qobject_cast<CFileExistsDlg*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->m_fileName.isEmpty(), false);
            auto* b = findButton<QPushButton>(dlg, button);
            QVERIFY(b);
            b->click();
        });
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        ui = FakeUserInterface{};
        // Only the two choosers are replaced; their lambdas read `chosen` at call time, so each
        // test's later assignment takes effect.
        dialogs = WorldFileDialogs::Desktop();
        dialogs.chooseLogFile = [this](QWidget*) { return chosen; };
        dialogs.choosePasteFile = [this](QWidget*) { return chosen; };
    }

    void loggingOnAndOff() {
        WorldLog log;
        chosen = path("new.log");
        // The same command is run twice: first it starts logging silently, then it stops logging
        // and reports that the file was closed.
        RunLoggingCommand(&window, log, ui, dialogs);
        QVERIFY(log.IsLogging());
        QVERIFY(ui.messages.empty());
        log.Write("%%% Connected to mud on port 4000.\n");
        RunLoggingCommand(&window, log, ui, dialogs);
        QVERIFY(!log.IsLogging());
        QCOMPARE(ui.messages, std::vector<std::string>{"Log file closed."});
        // Text written while logging is on is in the file after the second run.
        QCOMPARE(read(chosen), QByteArray("%%% Connected to mud on port 4000.\n"));
    }

    void cancellingTheFileChoiceChangesNothing() {
        WorldLog log;
        chosen.clear();
        RunLoggingCommand(&window, log, ui, dialogs);
        QVERIFY(!log.IsLogging());
        QVERIFY(ui.messages.empty());
    }

    void existingFileAppendOverwriteCancel() {
        struct Case {
            const char* button;
            QByteArray after;
            std::vector<std::string> messages;
        };
        const Case cases[] = {
            {"&Append", "old\nnew\n", {"Log file closed."}},
            {"&Overwrite", "new\n", {"Log file closed."}},
            {"&Cancel", "old\n", {"File logging operation Canceled."}},
        };
        // Each case resets the messages and rewrites "old\n". Append gives "old\nnew\n" and
        // Overwrite gives "new\n"; Cancel leaves logging off, so the second run and the write are
        // skipped and the file stays "old\n".
        for (const Case& c : cases) {
            ui = FakeUserInterface{};
            chosen = path("existing.log");
            write(chosen, "old\n");
            WorldLog log;
            pressInExistsDialog(QString::fromLatin1(c.button));
            RunLoggingCommand(&window, log, ui, dialogs);
            if (log.IsLogging()) {
                log.Write("new\n");
                RunLoggingCommand(&window, log, ui, dialogs);
            }
            QCOMPARE(read(chosen), c.after);
            QCOMPARE(ui.messages, c.messages);
            QCOMPARE(ui.notices, c.messages); // none of them is a fault
        }
    }

    void openErrorIsShownAndLoggingStaysOff() {
        WorldLog log;
        // The folder does not exist, so opening fails; the error is a message but, unlike the
        // closing texts above, not a notice.
        chosen = path("missing-folder/x.log");
        RunLoggingCommand(&window, log, ui, dialogs);
        QVERIFY(!log.IsLogging());
        QCOMPARE(ui.messages,
                 std::vector<std::string>{"Error opening Log file for writing:\nFile not found."});
        QVERIFY(ui.notices.empty());
    }

    void pasteSendsPiecesAndEchoes() {
        chosen = path("paste.txt");
        // Worked case: 3000 'x' then "\nlook\n" gives three pieces: 2047 'x', the other 953 'x'
        // with "\n", then "look\n". The echo gets four calls, the last one "\n".
        write(chosen, QByteArray(3000, 'x') + "\nlook\n");
        std::vector<std::string> sent, shown;
        const PasteResult r = RunPasteFileCommand(
            &window, ui, dialogs, [&](std::string_view p) { sent.emplace_back(p); },
            [&](std::string_view p) { shown.emplace_back(p); });
        QCOMPARE(r.pieces, 3);
        QCOMPARE(sent, (std::vector<std::string>{std::string(2047, 'x'),
                                                 std::string(953, 'x') + "\n", "look\n"}));
        QCOMPARE(shown.size(), std::size_t(4));
        QCOMPARE(shown.back(), std::string("\n"));
        QVERIFY(ui.messages.empty());
    }

    void pasteOfAMissingFileSaysSo() {
        chosen = path("gone.txt");
        int calls = 0;
        // The file is never created, so neither callback may run.
        RunPasteFileCommand(
            &window, ui, dialogs, [&](std::string_view) { ++calls; },
            [&](std::string_view) { ++calls; });
        QCOMPARE(calls, 0);
        QCOMPARE(ui.messages,
                 std::vector<std::string>{"Error opening file for Pasting:\nFile not found."});
    }

    void longPasteCanBeCancelled() {
        chosen = path("long.txt");
        QByteArray big;
        // 200000 lines make the paste long enough for the progress dialog to show.
        for (int i = 0; i < 200000; ++i)
            big += "say line " + QByteArray::number(i) + "\n";
        write(chosen, big);
        window.show();
        int sent = 0;
        std::string lastShown;
        // Slow sending makes the paste long enough for its progress dialog.
        const PasteResult r = RunPasteFileCommand(
            &window, ui, dialogs,
            [&](std::string_view) {
                ++sent;
                // Every 2000 sends, qWait lets events run so the progress dialog can appear, and
                // it is cancelled once it is visible.
                if (sent % 2000 == 0) {
                    QTest::qWait(20);
                    auto* progress = window.findChild<QProgressDialog*>();
                    if (progress && progress->isVisible())
                        progress->cancel();
                }
            },
            [&](std::string_view p) { lastShown = p; });
        // The paste stops short of the last line, the echo still ends with "\n", and no progress
        // dialog is left under the window.
        QVERIFY(r.cancelled);
        QVERIFY(sent < 200000);
        QCOMPARE(lastShown, std::string("\n"));
        QVERIFY(!window.findChild<QProgressDialog*>());
    }
};

TARN_WIDGET_TEST(WorldFileCommandsTest)
#include "WorldFileCommandsTest.moc"
