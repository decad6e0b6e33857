#pragma once

// Shared by the tests that drive the whole client as a user would: a real
// application over a temporary start-up folder and profile, menu commands,
// form fields found by their captions, and the built tarnctl run beside it.

#include "ModalHelper.h"
#include "RecordingUi.h"
#include "TestApp.h"

#include "shell/CMainFrame.h"
#include "shell/CMudApp.h"
#include "shell/FrameActions.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>


// Runs a menu command as a click on its item would: only while it is enabled.
inline void runCommand(CMainFrame* frame, Command id) {
    frame->RefreshCommands();
    QAction* action = frame->actions()->action(id);
    QVERIFY(action);
    QVERIFY2(action->isEnabled(), qPrintable(action->text() + QStringLiteral(" is disabled")));
    action->trigger();
}

// The field a caption labels (its buddy), as the user finds it on screen:
// by the caption's words, whichever letter is underlined.
template <typename Field = QWidget> Field* fieldOf(QWidget* window, const QString& caption) {
    for (auto* label : window->findChildren<QLabel*>())
        if (label->text().remove(QLatin1Char('&')) == caption && label->buddy())
            return qobject_cast<Field*>(label->buddy());
    return nullptr;
}

// Once a check inside a flow has failed, closes every modal window that is
// up or comes up until the test function ends, so that the flow stops at the
// failure instead of waiting for the time-out.
inline void abandonFlow() {
    auto* timer = new QTimer(qApp);
    auto current = [] {
        return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    };
    const QByteArray test = current();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, test, current] {
        if (current() != test) {
            timer->deleteLater();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    timer->start(10);
}

// A window's part of a flow; a failed check in it abandons the flow.
inline ModalScript::Action step(ModalScript::Action action) {
    return [action](QWidget* w) {
        action(w);
        if (QTest::currentTestFailed())
            abandonFlow();
    };
}

// Answers a widget file dialog by typing a path into its file name field.
inline ModalScript::Action choosePath(const QString& path, QString* dialogTitle = nullptr) {
    return [path, dialogTitle](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        auto* name = fd ? fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            // Not a file dialog: close it so that the flow fails rather than hangs.
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        if (dialogTitle)
            *dialogTitle = fd->windowTitle();
        name->clear();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runTarnctl(const QStringList& arguments, const QByteArray& input = {}) {
    // CTest names the built tarnctl in the environment (a path compiled in
    // would differ in every checkout and defeat the compiler cache).
    const QString tool = qEnvironmentVariable("TARNCTL");
    ToolRun run;
    if (tool.isEmpty()) {
        run.err = "TARNCTL does not name the built tarnctl";
        return run;
    }
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForStarted(10000)) {
        run.err = "tarnctl did not start: " + p.errorString().toUtf8();
        return run;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        run.err = "tarnctl did not finish: " + p.errorString().toUtf8();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// `tarnctl dump` of a world list as JSON; an empty object when it failed.
inline QJsonObject dumpWorldList(const QString& path) {
    const ToolRun run = runTarnctl({QStringLiteral("dump"), path});
    if (run.exitCode != 0) {
        qWarning("tarnctl dump failed (%d): %s", run.exitCode, run.err.constData());
        return {};
    }
    return QJsonDocument::fromJson(run.out).object();
}

// The entry of an array of named JSON objects whose "name" is name.
inline QJsonObject named(const QJsonValue& array, const QString& name) {
    for (const QJsonValue& v : array.toArray())
        if (v.toObject().value(QStringLiteral("name")).toString() == name)
            return v.toObject();
    return {};
}

inline QStringList names(const QJsonValue& array) {
    QStringList out;
    for (const QJsonValue& v : array.toArray())
        out << v.toObject().value(QStringLiteral("name")).toString();
    return out;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
