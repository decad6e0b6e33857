/*
 * Tests the log file chooser and the pack save and open choosers as a user sees them. For each
 * row, one scripted step records the dialog's title, the text already in its name box and the
 * chosen filter. It then presses Enter on that text to check the dialog stays open, and either
 * escapes or types a name and presses Enter. The path the chooser returns is checked by file name
 * and by folder.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"
#include "RecordingUi.h"

#include "editors/TriggerPackCommands.h"
#include "shell/WorldFileCommands.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

// The log and pack file choosers as a user meets them: the caption, the
// pattern the name box starts with, and what pressing Enter does with it.
class FileChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Each row runs in a fresh temporary folder, made the current directory.
        QDir::setCurrent(m_dir->path());
    }
    void startsWithThePatternAndTakesOnlyAName_data();
    void startsWithThePatternAndTakesOnlyAName();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void FileChoiceTest::startsWithThePatternAndTakesOnlyAName_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    // "" means the chooser returned nothing.
    QTest::addColumn<QString>("result"); // file name chosen, "" when cancelled

    QTest::newRow("log") << "log"
                         << "Log File"
                         << "*.log"
                         << "Log Files (*.log)"
                         << "session"
                         << "session.log";
    // An empty typed name makes the script press Escape once the pattern is checked.
    QTest::newRow("log cancelled") << "log"
                                   << "Log File"
                                   << "*.log"
                                   << "Log Files (*.log)"
                                   << ""
                                   << "";
    // "save" and "open" pick the pack choosers, and any other value of which picks the log
    // chooser.
    QTest::newRow("pack export") << "save"
                                 << "Save As"
                                 << "*.tpk"
                                 << "Tarn Trigger Pack (*.tpk)"
                                 << "combat"
                                 << "combat.tpk";
    // The import row types the name of the file created at the start of the test.
    QTest::newRow("pack import") << "open"
                                 << "Open"
                                 << "*.tpk"
                                 << "Tarn Trigger Pack (*.tpk)"
                                 << "old.tpk"
                                 << "old.tpk";
}

void FileChoiceTest::startsWithThePatternAndTakesOnlyAName() {
    QFETCH(QString, which);
    QFETCH(QString, caption);
    QFETCH(QString, pattern);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    // An empty old.tpk is created so the import row names a file that exists.
    QFile existing(m_dir->filePath(QStringLiteral("old.tpk")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString title, firstName, firstFilter;
    bool openAfterPattern = false;
    ModalScript script;
    // Captures by reference so the values it records are read after the chooser returns.
    script.then([&](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        // Any other dialog, or one without the name field, is escaped so the checks below fail.
        auto* name = fd ? fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        title = fd->windowTitle();
        firstName = name->text();
        firstFilter = fd->selectedNameFilter();
        // Points the dialog at the temporary folder, which the final check expects the chosen file
        // to be in.
        fd->setDirectory(m_dir->path());
        // Enter on the pattern itself picks no file.
        QTest::keyClick(name, Qt::Key_Return);
        // Still visible after Enter means the pattern itself was not taken as a file name.
        openAfterPattern = fd->isVisible();
        if (typed.isEmpty()) {
            QTest::keyClick(name, Qt::Key_Escape);
            return;
        }
        name->clear();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    });

    QWidget window;
    RecordingUi ui;
    QtPackDialogs packs(&window, ui);
    QString chosen;
    if (which == "log") {
        chosen = WorldFileDialogs::Desktop().chooseLogFile(&window);
    } else {
        const std::optional<std::string> path = which == "save"
                                                    ? packs.chooseSaveFile(PackFileRequest{})
                                                    : packs.chooseOpenFile(PackFileRequest{});
        if (path)
            chosen = QString::fromStdString(*path);
    }
    VERIFY_SCRIPT(script);
    QCOMPARE(title, caption);
    QCOMPARE(firstName, pattern);
    QCOMPARE(firstFilter, filter);
    QVERIFY(openAfterPattern);
    // Only the name is compared, so the extension must come from the chooser: typing "session" in
    // the log chooser must give session.log.
    QCOMPARE(chosen.isEmpty() ? QString() : QFileInfo(chosen).fileName(), result);
    // Both sides are made absolute so the chosen file's folder can be compared with the temporary
    // folder.
    if (!result.isEmpty())
        QCOMPARE(QFileInfo(chosen).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
}

TARN_WIDGET_TEST(FileChoiceTest)
#include "FileChoiceTest.moc"
